/*
 * Exposes the skin's control tree to MSAA clients. AccessBridge maps each Control pointer to a
 * positive id and back. The helper functions gather facts about a control and pass them to
 * core::Describe, which decides whether the control is exposed or listed and gives its name, role,
 * state and default action. AccNode implements IAccessible and IOleWindow on top of those helpers
 * for one id, with id 0 meaning the window's client area. ServeClientObject hands a root AccNode
 * to LresultFromObject. Children are recomputed from the live tree on every call, so positive
 * child ids are positions in the current list, while negative ids name mapped controls directly.
 */
#include "skinkit/win/accessible.h"

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <new>
#include <string>

#include "skinkit/win/containers.h"
#include "skinkit/win/paint_manager.h"

namespace skinkit {

// Roles and states from core are returned to clients unchanged (get_accRole and get_accState copy
// them into the VARIANT), so these asserts turn any numbering mismatch into a compile error.
static_assert(core::kRolePushButton == ROLE_SYSTEM_PUSHBUTTON && core::kRoleListItem == ROLE_SYSTEM_LISTITEM &&
                  core::kRolePageTab == ROLE_SYSTEM_PAGETAB && core::kRoleGraphic == ROLE_SYSTEM_GRAPHIC &&
                  core::kRoleCheckButton == ROLE_SYSTEM_CHECKBUTTON && core::kRoleClient == ROLE_SYSTEM_CLIENT,
              "core's role numbers are MSAA's");
static_assert(core::kStateInvisible == STATE_SYSTEM_INVISIBLE && core::kStateChecked == STATE_SYSTEM_CHECKED &&
                  core::kStateFocusable == STATE_SYSTEM_FOCUSABLE && core::kStateSelectable == STATE_SYSTEM_SELECTABLE &&
                  core::kStateHotTracked == STATE_SYSTEM_HOTTRACKED && core::kStateUnavailable == STATE_SYSTEM_UNAVAILABLE,
              "core's state bits are MSAA's");

// ---- Bridge ------------------------------------------------------------------
AccessBridge::AccessBridge(PaintManager* pm, HWND hwnd)
    : m_pm(pm), m_hwnd(hwnd), m_thread(GetWindowThreadProcessId(hwnd, nullptr)) {}

// Gives each control one stable id, assigned on first sight and stored in both maps; Forget and
// Detach are the removals shown. For example, with m_next at 5 an unseen control gets 5 and m_next
// becomes 6.
long AccessBridge::IdOf(Control* c) {
  auto it = m_ids.find(c);
  if (it != m_ids.end()) return it->second;
  long id = m_next++;
  // Wraps back to 1 when the counter leaves the range above 0 and up to the bound, so every id
  // handed out is positive and its negation is never CHILDID_SELF.
  if (m_next <= 0 || m_next > 0x3FFFFFFF) m_next = 1;  // child ids go out negated
  m_ids[c] = id;
  m_controls[id] = c;
  return id;
}

// Unknown or forgotten ids yield null, which Guard reports as RPC_E_DISCONNECTED and Resolve as
// E_INVALIDARG.
Control* AccessBridge::ControlOf(long id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// Removes both directions of the mapping; a control that never got an id is a no-op. Nodes still
// holding its id then fail in Guard.
void AccessBridge::Forget(Control* c) {
  auto it = m_ids.find(c);
  if (it == m_ids.end()) return;
  m_controls.erase(it->second);
  m_ids.erase(it);
}

// Clears the manager pointer and both maps, so no node sharing this bridge can resolve an id
// afterwards.
void AccessBridge::Detach() {
  m_pm = nullptr;
  m_ids.clear();
  m_controls.clear();
}

// ---- Facts about controls ------------------------------------------------
namespace {

// Looks up a named interface and casts it to T; a null control gives null.
template <class T>
T* As(Control* c, const wchar_t* name) {
  return c ? static_cast<T*>(c->GetInterface(name)) : nullptr;
}

// The first interface answered wins, so a control answering both "CheckBox" and "Option" is a
// CheckBox, and one answering "ListContainerElement" as well as "Container" is a ListRow.
core::AccKind KindOf(Control* c) {
  if (c->GetInterface(L"Edit")) return core::AccKind::Edit;
  if (c->GetInterface(L"MenuElement")) return core::AccKind::MenuItem;
  if (c->GetInterface(L"CheckBox")) return core::AccKind::CheckBox;
  if (c->GetInterface(L"Option")) return core::AccKind::Option;
  if (c->GetInterface(L"Button")) return core::AccKind::Button;
  if (c->GetInterface(L"Slider")) return core::AccKind::Slider;
  if (c->GetInterface(L"Progress")) return core::AccKind::Progress;
  if (c->GetInterface(L"Label")) return core::AccKind::Label;
  if (c->GetInterface(L"AnimatedPicture")) return core::AccKind::Picture;
  if (c->GetInterface(L"ListContainerElement")) return core::AccKind::ListRow;
  if (c->GetInterface(L"List")) return core::AccKind::List;
  if (c->GetInterface(L"Combo")) return core::AccKind::Combo;
  if (c->GetInterface(L"Container")) return core::AccKind::Container;
  return core::AccKind::Plain;
}

// A control counts as a row either by its kind or by an accessible role name that core maps to the
// list item role.
bool IsRowLike(Control* c, core::AccKind kind) {
  return kind == core::AccKind::ListRow || core::RoleFromName(c->GetAccessibleRole()) == core::kRoleListItem;
}

// The combo an item belongs to (its items are painted in the drop-down
// window only), or null.
Combo* ComboOf(Control* item) {
  // Only the direct parent is checked.
  return item ? As<Combo>(item->GetParent(), L"Combo") : nullptr;
}

// Visits the visible descendants of c in layout order.
template <class Fn>
void ForEachVisibleDescendant(Control* c, Fn&& fn) {
  // Non-containers have no descendants. The walk is depth first, parent before children, and a
  // hidden child's whole subtree is skipped.
  auto* box = As<Container>(c, L"Container");
  if (!box) return;
  for (int i = 0; i < box->GetCount(); ++i) {
    Control* child = box->GetItemAt(i);
    if (!child || !child->IsOwnVisible()) continue;
    fn(child);
    ForEachVisibleDescendant(child, fn);
  }
}

// The one check box a row stands for (a repair item: tick, text, result).
Option* RowCheckBox(Control* row) {
  // Counts the check boxes and ungrouped options among the row's visible descendants. Exactly one
  // must be found; a row holding two such boxes gets null and is not treated as checkable.
  Option* found = nullptr;
  int count = 0;
  ForEachVisibleDescendant(row, [&](Control* d) {
    auto* o = As<Option>(d, L"Option");
    if (o && (d->GetInterface(L"CheckBox") || o->GetGroup().empty())) {
      found = o;
      ++count;
    }
  });
  return count == 1 ? found : nullptr;
}

// A control counts as enabled only if it and every ancestor are enabled.
bool Enabled(Control* c) {
  for (; c; c = c->GetParent())
    if (!c->IsEnabled()) return false;
  return true;
}

// Focus in a child window of the paint window, such as a native edit's, also counts.
bool WindowHasFocus(PaintManager* pm) {
  HWND f = ::GetFocus();
  return f && (f == pm->GetPaintWindow() || IsChild(pm->GetPaintWindow(), f));
}

// Where c shows: outside a scrolling parent's view it is scrolled away (a
// list row below the fold); outside the window or a fixed parent it is not
// painted at all.
void Placement(PaintManager* pm, Control* c, bool& clipped, bool& scrolledOut) {
  // The first ancestor that does not overlap decides: a container that scrolls marks the control
  // scrolled out, any other parent marks it clipped. For example, a row at y 400–420 in a list
  // placed at y 0–300 with a vertical scroll bar is scrolled out. If every ancestor overlaps, the
  // remaining part is tested against the client rect.
  clipped = scrolledOut = false;
  RECT seen = c->GetPos();
  if (IsRectEmpty(&seen)) {
    clipped = true;
    return;
  }
  for (Control* p = c->GetParent(); p; p = p->GetParent()) {
    RECT prc = p->GetPos();
    // The overlap replaces seen, so each further ancestor tests only the part still visible.
    if (IntersectRect(&seen, &seen, &prc)) continue;
    auto* box = As<Container>(p, L"Container");
    SIZE range = box ? box->GetScrollRange() : SIZE{};
    if (box && (box->HasVScrollBar() || range.cx > 0 || range.cy > 0)) scrolledOut = true;
    else clipped = true;
    return;
  }
  RECT client{};
  GetClientRect(pm->GetPaintWindow(), &client);
  if (!IntersectRect(&seen, &seen, &client)) clipped = true;
}

// Later assignments override earlier ones: selected comes first from an Option and then from a
// ListContainerElement; checked comes from the option and then from the row's check box; focusable
// for a row comes from its owner list; playing for a picture is its own state.
core::AccFacts FactsOf(PaintManager* pm, Control* c) {
  core::AccFacts f;
  f.kind = KindOf(c);
  f.text = c->GetText();
  if (auto* label = As<Label>(c, L"Label")) f.markup = label->IsShowHtml();
  f.tooltip = c->GetToolTip();
  f.accName = c->GetAccessibleName();
  f.accRole = c->GetAccessibleRole();
  f.enabled = Enabled(c);
  bool row = IsRowLike(c, f.kind);
  // A row with no text of its own is named by joining its visible labels, check boxes and options,
  // each with its markup flag, so core can treat each part by its flag.
  if (row && f.text.empty()) {
    std::vector<std::wstring> texts;
    std::vector<bool> markup;
    ForEachVisibleDescendant(c, [&](Control* d) {
      core::AccKind k = KindOf(d);
      if (k == core::AccKind::Label || k == core::AccKind::CheckBox || k == core::AccKind::Option) {
        texts.push_back(d->GetText());
        auto* label = As<Label>(d, L"Label");
        markup.push_back(label && label->IsShowHtml());
      }
    });
    f.rowText = core::JoinRowTexts(texts, markup);
  }
  if (auto* o = As<Option>(c, L"Option")) {
    // An option with a group that is not a check box behaves as one choice among several.
    f.grouped = !o->GetGroup().empty() && !c->GetInterface(L"CheckBox");
    f.selected = o->IsSelected();
    // Options report one state as both selected and checked.
    f.checked = o->IsSelected();
  }
  if (auto* r = As<ListContainerElement>(c, L"ListContainerElement")) {
    f.selected = r->IsSelected();
    f.hot = r->IsHot();
  } else if (c->IsSelectableItem()) {
    f.selectable = true;
    f.selected = c->IsItemSelected();
  }
  if (row) {
    // Only a row with exactly one check box becomes checkable.
    if (Option* box = RowCheckBox(c)) {
      // The row is its check box to a listener: ticked, and unavailable
      // while the box is.
      f.checkable = true;
      f.checked = box->IsSelected();
      if (!box->IsEnabled()) f.enabled = false;
    }
    // A busy indicator playing inside the row (a repair in progress).
    ForEachVisibleDescendant(c, [&](Control* d) {
      auto* pic = As<AnimatedPicture>(d, L"AnimatedPicture");
      if (pic && pic->IsPlaying() && pic->GetFrameCount() > 1) f.playing = true;
    });
  }
  f.shown = c->IsVisible();
  f.focusable = PaintManager::IsFocusable(c);
  if (auto* r = As<ListContainerElement>(c, L"ListContainerElement"))
    f.focusable = r->GetOwnerList() && PaintManager::IsFocusable(r->GetOwnerList());
  // A control is reported focused only while the window (or one of its child windows) holds
  // keyboard focus.
  f.focused = WindowHasFocus(pm) && pm->GetAccessibleFocus() == c;
  // Buttons report hot from their own state bits; other controls are hot when the manager's hot
  // control is them, and a ListContainerElement may already be hot from its own flag.
  if (auto* b = As<Button>(c, L"Button")) f.hot = f.hot || (b->GetButtonState() & kStateHot);
  else if (pm->GetHotControl() == c) f.hot = true;
  // A picture with a single frame is never reported as playing.
  if (auto* pic = As<AnimatedPicture>(c, L"AnimatedPicture")) f.playing = pic->IsPlaying() && pic->GetFrameCount() > 1;
  if (f.kind == core::AccKind::Progress) f.readOnly = true;

  Placement(pm, c, f.clipped, f.scrolledOut);
  // Without this, closed-combo items would be reported as clipped by the placement test.
  if (ComboOf(c)) {
    // A combo's items are there while it is closed, just not on screen.
    f.clipped = false;
    f.scrolledOut = true;
  }
  return f;
}

// Interactive controls a row carries besides its own texts (buttons in a
// result row); the texts and the row's own check box are the row itself.
bool ShownInsideRow(Control* c, core::AccKind kind) {
  // Returns true for kinds that act on their own. Check boxes return false because the row stands
  // for its check box. Other kinds qualify only with an explicit accessible name or role.
  switch (kind) {
    case core::AccKind::Button:
    case core::AccKind::Option:
    case core::AccKind::Edit:
    case core::AccKind::Slider:
    case core::AccKind::Combo:
    case core::AccKind::List:
    case core::AccKind::ListRow:
      return true;
    case core::AccKind::CheckBox:
      return false;
    default:
      return !c->GetAccessibleName().empty() || !c->GetAccessibleRole().empty();
  }
}

// Only what decides whether c is listed (lists may hold many rows: their
// names and states are worked out when asked for).
core::AccDescription Exposure(PaintManager* pm, Control* c, core::AccKind kind) {
  // Text is read only for labels and plain controls, the kinds whose visible text can matter for
  // exposure. Full facts come later from DescribeControl.
  core::AccFacts f;
  f.kind = kind;
  f.accName = c->GetAccessibleName();
  f.accRole = c->GetAccessibleRole();
  f.tooltip = c->GetToolTip();
  if (kind == core::AccKind::Label || kind == core::AccKind::Plain) {
    f.text = c->GetText();
    if (auto* label = As<Label>(c, L"Label")) f.markup = label->IsShowHtml();
  }
  Placement(pm, c, f.clipped, f.scrolledOut);
  return core::Describe(f);
}

// Hidden controls and their subtrees are dropped. An exposed control ends the descent whether or
// not it is listed. A control that is not exposed passes its children up when core asks to flatten
// it, so they appear under the nearest exposed ancestor.
void Collect(PaintManager* pm, Control* c, bool inRow, Control* rowBox, std::vector<Control*>& out) {
  if (!c || !c->IsOwnVisible()) return;
  core::AccKind kind = KindOf(c);
  core::AccDescription d = Exposure(pm, c, kind);
  if (d.exposed) {
    // Inside a row, the row's own check box and controls that ShownInsideRow rejects are left out,
    // because the row itself speaks for them.
    if (d.listed && (!inRow || (c != rowBox && ShownInsideRow(c, kind)))) out.push_back(c);
    return;
  }
  if (!d.flatten) return;
  auto* box = As<Container>(c, L"Container");
  for (int i = 0; box && i < box->GetCount(); ++i) Collect(pm, box->GetItemAt(i), inRow, rowBox, out);
}

}  // namespace

// Builds the full facts, unlike Exposure, so use it when a name, state or action is needed.
core::AccDescription DescribeControl(PaintManager* pm, Control* c) { return core::Describe(FactsOf(pm, c)); }

// A null node stands for the client area and starts from the root. An edit has no children here,
// since its native object serves them. A combo lists every visible item directly, without
// Describe. Any other node collects from its direct container children.
std::vector<Control*> ListAccessibleChildren(PaintManager* pm, Control* node) {
  std::vector<Control*> out;
  if (!node) {
    Collect(pm, pm->GetRoot(), false, nullptr, out);
    return out;
  }
  core::AccKind kind = KindOf(node);
  if (kind == core::AccKind::Edit) return out;
  if (auto* combo = As<Combo>(node, L"Combo")) {
    // Its items, so a listener can read and pick one without the drop-down.
    for (int i = 0; i < combo->GetCount(); ++i) {
      Control* item = combo->GetItemAt(i);
      if (item && item->IsOwnVisible()) out.push_back(item);
    }
    return out;
  }
  bool row = IsRowLike(node, kind);
  Control* rowBox = row ? RowCheckBox(node) : nullptr;
  auto* box = As<Container>(node, L"Container");
  for (int i = 0; box && i < box->GetCount(); ++i) Collect(pm, box->GetItemAt(i), row, rowBox, out);
  return out;
}

// The accessible parent is the nearest exposed ancestor; null means the client area.
Control* AccessibleParentOf(PaintManager* pm, Control* c) {
  for (Control* p = c ? c->GetParent() : nullptr; p; p = p->GetParent())
    if (DescribeControl(pm, p).exposed) return p;
  return nullptr;
}

// Branches are tried in order: a component's own selectable item, a combo item, a row, a button, a
// combo. It returns false when none applies or the control is disabled or hidden.
bool RunDefaultAction(PaintManager* pm, Control* c) {
  if (!c || !Enabled(c) || !c->IsVisible()) return false;
  if (c->IsSelectableItem() && !c->GetInterface(L"ListContainerElement")) {
    // The list is the component's own: it acts on the item's click.
    pm->SendNotify(c, L"click");
    return true;
  }
  core::AccKind kind = KindOf(c);
  // Selecting a combo item by its index in the combo stands in for clicking it.
  if (Combo* combo = ComboOf(c)) return combo->SelectItem(combo->GetItemIndex(c), true);
  if (IsRowLike(c, kind)) {
    // A row with one check box acts as that box; otherwise its owner list handles the click, and a
    // row with no owner list does nothing.
    if (Option* box = RowCheckBox(c)) return box->Activate();
    auto* row = As<ListContainerElement>(c, L"ListContainerElement");
    if (!row || !row->GetOwnerList()) return false;
    row->GetOwnerList()->OnRowClicked(row, false);
    return true;
  }
  if (auto* b = As<Button>(c, L"Button")) return b->Activate();
  if (auto* combo = As<Combo>(c, L"Combo")) return combo->Activate();
  return false;
}

// ---- The accessible object -------------------------------------------------
namespace {

// Screen coordinates in physical pixels (what a client of another DPI
// awareness measures the screen in).
void ToPhysical(HWND hwnd, POINT* pt) {
  using Fn = BOOL(WINAPI*)(HWND, POINT*);
  // The function is resolved once, on the first call. Where user32 lacks it, the point is left
  // unchanged.
  static Fn perMonitor = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "LogicalToPhysicalPointForPerMonitorDPI")));
  if (perMonitor) perMonitor(hwnd, pt);
}

void ToLogical(HWND hwnd, POINT* pt) {
  using Fn = BOOL(WINAPI*)(HWND, POINT*);
  static Fn perMonitor = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "PhysicalToLogicalPointForPerMonitorDPI")));
  if (perMonitor) perMonitor(hwnd, pt);
}

// An empty string gives S_FALSE with a null BSTR. A failed allocation gives E_OUTOFMEMORY.
HRESULT ReturnString(const std::wstring& s, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (s.empty()) return S_FALSE;
  *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

class AccNode;
IDispatch* ObjectFor(const std::shared_ptr<AccessBridge>& bridge, Control* c);

// One object per request, naming either the client area (id 0) or one control by bridge id. It
// holds only the id and the shared bridge, never a Control pointer, so every call resolves the
// control anew.
class AccNode final : public IAccessible, public IOleWindow {
 public:
  // The count starts at 1, and that reference belongs to whoever created the node.
  AccNode(std::shared_ptr<AccessBridge> bridge, long id) : m_bridge(std::move(bridge)), m_id(id) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and IDispatch both resolve through the IAccessible base, so each identity query
    // returns the same pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) *out = static_cast<IAccessible*>(this);
    else if (riid == IID_IOleWindow) *out = static_cast<IOleWindow*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&m_refs);
    // The destructor is private, so Release is the only path that deletes a node.
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  // IDispatch: clients use the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    // A count of zero tells clients there is no type information; the IDispatch methods below are
    // not implemented.
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IOleWindow: WindowFromAccessibleObject asks for it.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
    if (!hwnd) return E_POINTER;
    *hwnd = m_bridge->Window();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    // The root's parent is the standard window object. A control's parent is its nearest exposed
    // ancestor, and ObjectFor turns a null ancestor into a new root node, so top-level controls
    // report the client area.
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      *out = nullptr;
      if (!self) {
        // The client area's parent is the window's own object.
        return CreateStdAccessibleObject(m_bridge->Window(), OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(out));
      }
      *out = ObjectFor(m_bridge, AccessibleParentOf(Pm(), self));
      return *out ? S_OK : S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      *out = static_cast<long>(ListAccessibleChildren(Pm(), self).size());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      *out = nullptr;
      Control* c = nullptr;
      bool isSelf = false;
      // A native edit is handed out as its own object (the one its window serves).
      HRESULT hr = Resolve(self, child, c, isSelf, true);
      if (FAILED(hr)) return hr;
      // An id that names this object itself is not a child.
      if (isSelf) return E_INVALIDARG;
      *out = ObjectFor(m_bridge, c);
      return *out ? S_OK : E_FAIL;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!c) {
        // Titles longer than the buffer are truncated to 511 characters.
        wchar_t title[512] = {};
        GetWindowTextW(m_bridge->Window(), title, 512);
        return ReturnString(title, out);
      }
      return ReturnString(DescribeControl(Pm(), c).name, out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!c) return ReturnString(L"", out);
      if (auto* p = As<Progress>(c, L"Progress")) {
        // Sliders report their raw value. Other progress controls report a percentage of the span:
        // min 0, max 200, value 50 gives "25%". A zero span gives "0%", and the 64-bit product
        // keeps value × 100 from overflowing.
        if (c->GetInterface(L"Slider")) return ReturnString(std::to_wstring(p->GetValue()), out);
        int span = p->GetMaxValue() - p->GetMinValue();
        long long pct = span > 0 ? (static_cast<long long>(p->GetValue() - p->GetMinValue()) * 100) / span : 0;
        return ReturnString(std::to_wstring(pct) + L"%", out);
      }
      // A combo's value is its current text; other controls have no value and get S_FALSE.
      if (c->GetInterface(L"Combo")) return ReturnString(c->GetText(), out);
      return ReturnString(L"", out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      return ReturnString(c ? DescribeControl(Pm(), c).description : std::wstring(), out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      out->vt = VT_I4;
      // The client area takes the client role.
      out->lVal = c ? DescribeControl(Pm(), c).role : ROLE_SYSTEM_CLIENT;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      out->vt = VT_I4;
      if (c) {
        out->lVal = static_cast<LONG>(DescribeControl(Pm(), c).state);
      } else {
        HWND hwnd = m_bridge->Window();
        // The client area is focusable; it is invisible or unavailable when the window is.
        LONG s = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(hwnd)) s |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(hwnd)) s |= STATE_SYSTEM_UNAVAILABLE;
        // The client area is focused only when the window itself holds focus and no control inside
        // has accessible focus.
        if (::GetFocus() == hwnd && !Pm()->GetAccessibleFocus()) s |= STATE_SYSTEM_FOCUSED;
        out->lVal = s;
      }
      return S_OK;
    });
  }
  // Help, help topics and shortcuts are not provided.
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override {
    if (out) *out = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = -1;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
    if (out) *out = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      // Nothing is returned while focus is outside the window.
      if (!WindowHasFocus(Pm())) return S_FALSE;
      Control* f = Pm()->GetAccessibleFocus();
      if (!f) {
        // With no focused control, only the root reports itself, and only when the window itself,
        // not a child window, has focus.
        if (self || ::GetFocus() != m_bridge->Window()) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
      }
      if (f == self) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
      }
      // A node reports focus only within its own subtree; the root contains everything.
      if (!IsInside(f, self)) return S_FALSE;
      return PutObject(f, out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      // A List reports its current row. Other nodes report the first selected selectable item
      // among their listed children. At most one item is returned.
      auto* list = As<List>(self, L"List");
      if (!list) {
        // A list the component builds from its own items.
        for (Control* item : ListAccessibleChildren(Pm(), self))
          if (item->IsSelectableItem() && item->IsItemSelected()) return PutObject(item, out);
        return S_FALSE;
      }
      // If nothing is selected, GetRow yields null and the answer is S_FALSE.
      Control* row = list->GetRow(list->GetCurSel());
      if (!row) return S_FALSE;
      return PutObject(row, out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      std::wstring action = c ? DescribeControl(Pm(), c).defaultAction : std::wstring();
      // The root, and controls core gives no action, answer DISP_E_MEMBERNOTFOUND.
      if (action.empty()) {
        if (out) *out = nullptr;
        return DISP_E_MEMBERNOTFOUND;
      }
      return ReturnString(action, out);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!c) return E_INVALIDARG;
      // Unknown flag bits are rejected before anything changes.
      const long known = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
      if (flags & ~known) return E_INVALIDARG;
      if (!Enabled(c) || !c->IsVisible()) return E_FAIL;
      PaintManager* pm = Pm();
      auto* row = As<ListContainerElement>(c, L"ListContainerElement");
      List* list = row ? row->GetOwnerList() : nullptr;
      auto* option = As<Option>(c, L"Option");
      bool grouped = option && !option->GetGroup().empty() && !c->GetInterface(L"CheckBox");
      // Exactly one way of selecting applies, tried in order: a list row through its list, a combo
      // item, a grouped option, or a component item by a click notification. Other controls cannot
      // take the selection.
      if (flags & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION)) {
        Combo* combo = ComboOf(c);
        if (list) list->SelectItem(row->GetIndex(), false, true);
        else if (combo) combo->SelectItem(combo->GetItemIndex(c), true);
        else if (grouped) option->Selected(true);
        else if (c->IsSelectableItem()) pm->SendNotify(c, L"click");  // the component selects on a click
        else return E_INVALIDARG;
      }
      // Removing the selection clears the list only when this row is its current one.
      if ((flags & SELFLAG_REMOVESELECTION) && list && list->GetCurSel() == row->GetIndex()) list->SelectItem(-1, false, true);
      if (flags & SELFLAG_TAKEFOCUS) {
        // A row's focus goes to its owner list.
        Control* target = list ? static_cast<Control*>(list) : c;
        if (!PaintManager::IsFocusable(target)) return E_INVALIDARG;
        if (m_bridge->Manager()) pm->SetFocus(target);
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* cx, long* cy, VARIANT child) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      if (!x || !y || !cx || !cy) return E_POINTER;
      HWND hwnd = m_bridge->Window();
      RECT rc;
      if (c) rc = c->GetPos();
      else GetClientRect(hwnd, &rc);
      // Both corners are converted to screen coordinates and then to physical pixels before the
      // size is taken. For example, a rect from (10,20) to (110,60) at a 150% scaled monitor
      // becomes a width of 150 and a height of 60.
      POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
      ClientToScreen(hwnd, &a);
      ClientToScreen(hwnd, &b);
      ToPhysical(hwnd, &a);
      ToPhysical(hwnd, &b);
      *x = a.x;
      *y = a.y;
      *cx = b.x - a.x;
      *cy = b.y - a.y;
      return S_OK;
    });
  }
  // First and last child are taken from this node's own listed children. The other directions move
  // among the siblings of the start control, which are its accessible parent's listed children,
  // and core::Navigate picks one by their rects.
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      Control* from = nullptr;
      bool isSelf = false;
      HRESULT hr = Resolve(self, start, from, isSelf);
      if (FAILED(hr)) return hr;
      if (isSelf) from = self;
      PaintManager* pm = Pm();
      if (dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD) {
        // Child navigation is allowed only from the object itself, not from a child id.
        if (!isSelf) return E_INVALIDARG;
        std::vector<Control*> kids = ListAccessibleChildren(pm, self);
        if (kids.empty()) return S_FALSE;
        return PutObject(dir == NAVDIR_FIRSTCHILD ? kids.front() : kids.back(), out);
      }
      // The range covers the four spatial directions plus next and previous.
      if (dir < NAVDIR_UP || dir > NAVDIR_PREVIOUS) return E_INVALIDARG;
      // from is null only when the root starts from itself.
      if (!from) return S_FALSE;  // the client area has no siblings of ours
      std::vector<Control*> siblings = ListAccessibleChildren(pm, AccessibleParentOf(pm, from));
      auto it = std::find(siblings.begin(), siblings.end(), from);
      if (it == siblings.end()) return S_FALSE;
      std::vector<core::AccRect> rects;
      for (Control* s : siblings) {
        RECT r = s->GetPos();
        rects.push_back(core::AccRect{r.left, r.top, r.right, r.bottom});
      }
      int to = core::Navigate(rects, static_cast<int>(it - siblings.begin()), dir);
      if (to < 0) return S_FALSE;
      return PutObject(siblings[to], out);
    });
  }
  // The point comes in as physical screen pixels and is turned into logical client coordinates. A
  // point outside this node gives S_FALSE. Only direct listed children are tested, and if none
  // holds the point, the node answers with itself.
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    return Guard([&](Control* self) -> HRESULT {
      if (!out) return E_POINTER;
      VariantInit(out);
      HWND hwnd = m_bridge->Window();
      POINT pt{x, y};
      ToLogical(hwnd, &pt);
      ScreenToClient(hwnd, &pt);
      RECT own;
      if (self) own = self->GetPos();
      else GetClientRect(hwnd, &own);
      if (!PtInRect(&own, pt)) return S_FALSE;
      // Later children are drawn over earlier ones (floating controls).
      std::vector<Control*> kids = ListAccessibleChildren(Pm(), self);
      // Searching from the back finds the topmost child first.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        RECT r = (*it)->GetPos();
        if (PtInRect(&r, pt)) return PutObject(*it, out);
      }
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return OnTarget(child, [&](Control* c) -> HRESULT {
      // The client area has no default action.
      if (!c) return DISP_E_MEMBERNOTFOUND;
      if (DescribeControl(Pm(), c).defaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
      if (!Enabled(c) || !c->IsVisible()) return E_FAIL;
      // Run from the window's own message handling, as a click would be: the
      // caller is not held while handlers run (they may open a dialog).
      Pm()->QueueDefaultAction(c);
      // S_OK means the action was queued; its outcome is not reported back to the caller.
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~AccNode() = default;
  // This can be null after Detach; Guard checks it before any callback runs.
  PaintManager* Pm() const { return m_bridge->Manager(); }

  // Every call runs on the window's thread with the window alive, and no
  // exception leaves it.
  template <class Fn>
  HRESULT Guard(Fn&& fn) {
    // The checks run in order: thread, then manager and window, then layout, then resolving the
    // id. Any exception becomes an HRESULT instead of crossing the COM boundary.
    try {
      if (GetCurrentThreadId() != m_bridge->Thread()) return RPC_E_WRONG_THREAD;
      if (!m_bridge->Manager() || !IsWindow(m_bridge->Window())) return RPC_E_DISCONNECTED;
      // Rows added since the last paint get their places (and so their
      // visibility) before anyone reads them.
      m_bridge->Manager()->EnsureLayout();
      Control* self = nullptr;
      // The root has no control, so its callbacks receive null.
      if (m_id != 0) {
        self = m_bridge->ControlOf(m_id);
        if (!self) return RPC_E_DISCONNECTED;  // the control has left the window
      }
      return fn(self);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }
  template <class Fn>
  HRESULT OnTarget(const VARIANT& child, Fn&& fn) {
    return Guard([&](Control* self) -> HRESULT {
      Control* c = nullptr;
      bool isSelf = false;
      HRESULT hr = Resolve(self, child, c, isSelf);
      if (FAILED(hr)) return hr;
      // A null target means the root asked about itself.
      return fn(isSelf ? self : c);
    });
  }
  // Child ids: 0 is the object itself; 1..n its children in order; a
  // negative id names any control of the window (the ids events carry).
  HRESULT Resolve(Control* self, const VARIANT& v, Control*& out, bool& isSelf, bool editObject = false) {
    // VT_EMPTY and CHILDID_SELF both mean the object itself. A positive id is a 1-based position
    // in the current child list: id 3 gives kids[2]. A negative id is looked up in the bridge
    // without checking that it lies under self.
    out = nullptr;
    isSelf = false;
    if (v.vt == VT_EMPTY) {
      isSelf = true;
      return S_OK;
    }
    if (v.vt != VT_I4) return E_INVALIDARG;
    long id = v.lVal;
    if (id == CHILDID_SELF) {
      isSelf = true;
      return S_OK;
    }
    if (id > 0) {
      std::vector<Control*> kids = ListAccessibleChildren(Pm(), self);
      // Ids beyond the current count are rejected; a position can name a different control after
      // the list changes.
      if (static_cast<size_t>(id) > kids.size()) return E_INVALIDARG;
      out = kids[id - 1];
    } else {
      out = m_bridge->ControlOf(-id);
      if (!out) return E_INVALIDARG;
    }
    // Naming oneself by either kind of id is treated as CHILDID_SELF.
    if (out == self) {
      isSelf = true;
      out = nullptr;
    }
    // A native edit answers for itself: its properties come from its own
    // object, which get_accChild hands out.
    if (out && out->GetInterface(L"Edit") && !editObject) return E_INVALIDARG;
    return S_OK;
  }
  static bool IsInside(Control* c, Control* ancestor) {
    // A null ancestor is the root, which contains every control.
    if (!ancestor) return true;
    for (Control* p = c; p; p = p->GetParent())
      if (p == ancestor) return true;
    return false;
  }
  HRESULT PutObject(Control* c, VARIANT* out) {
    // The new reference is handed to the caller inside the VARIANT.
    IDispatch* d = ObjectFor(m_bridge, c);
    if (!d) return E_FAIL;
    out->vt = VT_DISPATCH;
    out->pdispVal = d;
    return S_OK;
  }

  // The count is changed only through the Interlocked calls.
  LONG m_refs = 1;
  std::shared_ptr<AccessBridge> m_bridge;
  long m_id;  // 0: the window's client area
};

// A control's object: the native edit's own, else one of ours.
IDispatch* ObjectFor(const std::shared_ptr<AccessBridge>& bridge, Control* c) {
  // Null gives a root node. An edit gives the standard object of its native window, or null if it
  // has none or the request fails. Other controls get a node, and IdOf assigns them an id the
  // first time they are handed out.
  if (!c) return new (std::nothrow) AccNode(bridge, 0);
  if (auto* edit = As<Edit>(c, L"Edit")) {
    IDispatch* d = nullptr;
    if (edit->GetNativeWindow() &&
        SUCCEEDED(AccessibleObjectFromWindow(edit->GetNativeWindow(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                             reinterpret_cast<void**>(&d))))
      return d;
    return nullptr;
  }
  return new (std::nothrow) AccNode(bridge, bridge->IdOf(c));
}

}  // namespace

LRESULT ServeClientObject(const std::shared_ptr<AccessBridge>& bridge, WPARAM wParam) {
  // Calls must arrive on the window's thread, which an apartment-threaded
  // thread guarantees; elsewhere they would come from RPC threads.
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  // Outside a single-threaded apartment, returning 0 means no object is served.
  if (FAILED(CoGetApartmentType(&type, &qualifier)) || (type != APTTYPE_STA && type != APTTYPE_MAINSTA)) return 0;
  auto* root = new (std::nothrow) AccNode(bridge, 0);
  if (!root) return 0;
  // LresultFromObject keeps its own reference, so the creation reference is released right after.
  // A failed HRESULT is negative and is mapped to 0.
  LRESULT r = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(root));
  root->Release();
  return r < 0 ? 0 : r;
}

}  // namespace skinkit
