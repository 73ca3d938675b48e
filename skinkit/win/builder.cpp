/*
 * Builds a control tree from skin XML. Create reads the file from the manager's package, or from
 * the global resource package when there is no manager, and CreateFromString parses it, applies
 * any window section and builds each root element. BuildElement makes one control per element,
 * from the built-in table or else the callback, and recurses through BuildChildren. Include
 * elements splice another package file's roots into the current container, with one BuildContext
 * counting the whole build.
 */
#include <functional>

#include "skinkit/core/skin_doc.h"
#include "skinkit/win/containers.h"
#include "skinkit/win/package.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/util.h"

namespace skinkit {

using util::IEquals;
using util::ToWide;

// Tags match case-insensitively, and several have aliases. An unknown name gives null so that
// BuildElement can ask the callback. A returned control belongs to the caller.
Control* DialogBuilder::CreateControlByClass(const std::wstring& c) {
  if (IEquals(c, L"Control")) return new Control;
  if (IEquals(c, L"Label") || IEquals(c, L"Text")) return new Label;
  if (IEquals(c, L"Button")) return new Button;
  if (IEquals(c, L"Option")) return new Option;
  if (IEquals(c, L"CheckBox")) return new CheckBox;
  if (IEquals(c, L"GifAnim") || IEquals(c, L"AnimatedPicture") || IEquals(c, L"Gif")) return new AnimatedPicture;
  if (IEquals(c, L"Progress")) return new Progress;
  if (IEquals(c, L"Slider")) return new Slider;
  if (IEquals(c, L"Edit") || IEquals(c, L"RichEdit")) return new Edit;
  if (IEquals(c, L"Container")) return new Container;
  if (IEquals(c, L"VerticalLayout")) return new VerticalLayout;
  if (IEquals(c, L"HorizontalLayout")) return new HorizontalLayout;
  if (IEquals(c, L"TabLayout")) return new TabLayout;
  if (IEquals(c, L"List")) return new List;
  if (IEquals(c, L"ListContainerElement")) return new ListContainerElement;
  if (IEquals(c, L"ListLabelElement")) return new ListLabelElement;
  if (IEquals(c, L"Combo")) return new Combo;
  return nullptr;
}

namespace {

// One context serves a document's whole build, including the files it includes, so its counters
// add up across files.
struct BuildContext {
  IDialogBuilderCallback* callback;
  PaintManager* pm;
  std::shared_ptr<Package> package;
  int depth = 0;     // guards <Include> recursion
  int level = 0;     // nesting of the control being built (includes add to it)
  int includes = 0;  // <Include> expansions so far: a file including itself
                     // several times must not multiply without bound
};

// Without this cap, a file that includes itself twice would expand 2, 4, … 512 times over the nine
// nested levels the depth check allows, which is 1022 files.
constexpr int kMaxIncludes = 64;

Control* BuildElement(const core::XmlElement& e, BuildContext& ctx);

// Children under a parent that is not a container are built and then deleted, so they leave
// nothing behind.
void BuildChildren(const core::XmlElement& e, Control* parent, BuildContext& ctx) {
  auto* container = static_cast<Container*>(parent->GetInterface(L"Container"));
  for (const core::XmlElement& child : e.children) {
    if (IEquals(ToWide(child.tag), L"Include")) {
      const std::string* src = child.Find("source");
      // An Include is skipped silently if it has no source, if there is no package, if it is past
      // eight nested includes, if its parent is not a container, or once the cap is reached.
      if (!src || !ctx.package || ctx.depth > 8 || !container || ctx.includes >= kMaxIncludes) continue;
      // The count is taken before reading, so a missing or unparsable file still uses up one
      // expansion.
      ++ctx.includes;
      std::string xml;
      if (!ctx.package->ReadFile(ToWide(*src), xml)) continue;
      core::SkinDocument doc;
      if (!core::ParseSkinDocument(xml, doc)) continue;
      // Every root of the included file is added, not just the first. The roots are built at the
      // current level, so the element depth limit covers them too.
      ++ctx.depth;
      for (const auto& root : doc.roots)
        if (Control* c = BuildElement(root, ctx)) container->Add(c);
      --ctx.depth;
      continue;
    }
    Control* c = BuildElement(child, ctx);
    if (!c) continue;
    if (container) container->Add(c);
    else delete c;  // only containers hold children
  }
}

Control* BuildElement(const core::XmlElement& e, BuildContext& ctx) {
  // Included files nest below the element that includes them: the same
  // depth limit as for one file keeps the tree's recursion bounded.
  if (ctx.level >= core::kMaxElementDepth) return nullptr;
  std::wstring tag = ToWide(e.tag);
  Control* c = DialogBuilder::CreateControlByClass(tag);
  if (!c && ctx.callback) c = ctx.callback->CreateControl(tag.c_str());
  if (!c) return nullptr;  // unknown element: skipped with its children
  if (ctx.pm) {
    // Class defaults go first, so any attribute written on the element overrides them.
    std::wstring defaults = ctx.pm->GetDefaultAttributeList(tag);
    if (!defaults.empty()) c->ApplyAttributeList(defaults);
  }
  for (const auto& [k, v] : e.attrs) c->SetAttribute(ToWide(k), ToWide(v));
  ++ctx.level;
  BuildChildren(e, c, ctx);
  --ctx.level;
  return c;
}

// Unknown keys are ignored. A value that fails to parse leaves that manager setting untouched.
void ApplyWindow(const core::SkinDocument& doc, PaintManager* pm) {
  for (const auto& [k, v] : doc.windowAttrs) {
    std::wstring key = ToWide(k), val = ToWide(v);
    SIZE sz;
    RECT rc;
    DWORD col;
    int i;
    bool b;
    if (IEquals(key, L"size")) { if (util::ParseSize(val, sz)) pm->SetInitSize(sz.cx, sz.cy); }
    else if (IEquals(key, L"mininfo")) { if (util::ParseSize(val, sz)) pm->SetMinInfo(sz.cx, sz.cy); }
    else if (IEquals(key, L"maxinfo")) { if (util::ParseSize(val, sz)) pm->SetMaxInfo(sz.cx, sz.cy); }
    else if (IEquals(key, L"caption")) { if (util::ParseRect(val, rc)) pm->SetCaptionRect(rc); }
    else if (IEquals(key, L"sizebox")) { if (util::ParseRect(val, rc)) pm->SetSizeBox(rc); }
    else if (IEquals(key, L"roundcorner")) { if (util::ParseSize(val, sz)) pm->SetRoundCorner(sz.cx, sz.cy); }
    else if (IEquals(key, L"alpha")) { if (util::ParseInt(val, i)) pm->SetTransparent(i); }
    else if (IEquals(key, L"layered") || IEquals(key, L"bktrans")) { if (util::ParseBool(val, b)) pm->SetLayered(b); }
    else if (IEquals(key, L"defaultfontcolor")) { if (util::ParseColor(val, col)) pm->SetDefaultTextColor(col); }
    else if (IEquals(key, L"disabledfontcolor")) { if (util::ParseColor(val, col)) pm->SetDefaultDisabledColor(col); }
    else if (IEquals(key, L"linkfontcolor")) { if (util::ParseColor(val, col)) pm->SetDefaultLinkColor(col); }
  }
  for (const auto& f : doc.fonts)
    pm->AddFont(f.id, ToWide(f.name), f.size, f.bold, f.underline, f.italic, f.isDefault);
  // These lists are registered before any control is built, so the elements of this same document
  // pick them up.
  for (const auto& d : doc.defaults) pm->AddDefaultAttributeList(ToWide(d.controlClass), ToWide(d.value));
}

}  // namespace

// Returns null when there is no package or the file cannot be read from it.
Control* DialogBuilder::Create(const std::wstring& xmlFile, IDialogBuilderCallback* callback, PaintManager* pm,
                               Control* parent) {
  auto package = pm ? pm->GetPackage() : PaintManager::GetResourcePackage();
  if (!package) return nullptr;
  std::string xml;
  if (!package->ReadFile(xmlFile, xml)) return nullptr;
  return CreateFromString(xml, callback, pm, parent);
}

Control* DialogBuilder::CreateFromString(const std::string& xml, IDialogBuilderCallback* callback, PaintManager* pm,
                                         Control* parent) {
  core::SkinDocument doc;
  if (!core::ParseSkinDocument(xml, doc)) return nullptr;
  if (doc.hasWindow && pm) ApplyWindow(doc, pm);
  // Include sources are read from the same package that Create would pick.
  BuildContext ctx{callback, pm, pm ? pm->GetPackage() : PaintManager::GetResourcePackage()};
  Control* first = nullptr;
  // A root that fails to build does not take the slot; the first root that does build is the
  // result.
  for (const auto& root : doc.roots) {
    Control* c = BuildElement(root, ctx);
    if (!c) continue;
    if (!first) {
      first = c;
    } else {
      // A file has one root control; extra roots are dropped.
      delete c;
      continue;
    }
  }
  // If the parent is not a container, the result is left unattached and the caller owns it.
  if (first && parent) {
    if (auto* container = static_cast<Container*>(parent->GetInterface(L"Container"))) container->Add(first);
  }
  return first;
}

}  // namespace skinkit
