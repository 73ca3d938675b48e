/*
 * Reads layout XML with pugixml into a SkinDocument. For a <Window> root, its attributes, its
 * direct <Font> and <Default> children, and every other element child as a control tree are
 * collected, while <Image> and <Style> are skipped. Any other root becomes the single control
 * tree. The result is built in a local document and moved into out only on success, so out is
 * untouched when parsing fails.
 */
#include "skinkit/core/skin_doc.h"

#include <pugixml.hpp>

namespace skinkit::core {
namespace {

// Lowercases both sides, so tag and attribute names match regardless of case.
bool IEq(std::string_view a, std::string_view b) { return ToLower(a) == ToLower(b); }

// depth counts the element's ancestors; children deeper than
// kMaxElementDepth are dropped so a hostile file cannot exhaust the stack of
// the reader or of the control tree's recursive layout and paint.
void ReadElement(const pugi::xml_node& node, XmlElement& out, int depth) {
  out.tag = node.name();
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    out.attrs.emplace_back(a.name(), a.value());
  // The first control element has depth 0, so with a limit of 64 an element at depth 63 keeps its
  // attributes but loses its children.
  if (depth + 1 >= kMaxElementDepth) return;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    // Text, comments and other non-element nodes are skipped.
    if (c.type() != pugi::node_element) continue;
    XmlElement child;
    ReadElement(c, child, depth + 1);
    out.children.push_back(std::move(child));
  }
}

void ReadFont(const pugi::xml_node& n, FontDecl& f) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string k = ToLower(a.name());
    std::string_view v = a.value();
    bool b;
    int i;
    // Values that fail to parse are ignored and the defaults stay; a size of 0 or less is ignored,
    // and one above the cap is cut, so 800 becomes 500.
    if (k == "id" && ParseInt(v, i)) f.id = i;
    else if (k == "name") f.name = a.value();
    else if (k == "size" && ParseInt(v, i) && i > 0) f.size = i < kMaxFontSize ? i : kMaxFontSize;
    else if (k == "bold" && ParseBool(v, b)) f.bold = b;
    else if (k == "underline" && ParseBool(v, b)) f.underline = b;
    else if (k == "italic" && ParseBool(v, b)) f.italic = b;
    else if (k == "default" && ParseBool(v, b)) f.isDefault = b;
  }
}

}  // namespace

const std::string* XmlElement::Find(std::string_view name) const {
  for (auto& [k, v] : attrs)
    if (IEq(k, name)) return &v;
  return nullptr;
}

bool ParseSkinDocument(std::string_view xml, SkinDocument& out, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    // The offset pugixml reports is a byte position in the input buffer.
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return false;
  }
  SkinDocument d;
  pugi::xml_node root = doc.document_element();
  if (!root) {
    if (error) *error = "no root element";
    return false;
  }
  if (IEq(root.name(), "Window")) {
    d.hasWindow = true;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
      d.windowAttrs.emplace_back(a.name(), a.value());
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (IEq(c.name(), "Font")) {
        FontDecl f;
        ReadFont(c, f);
        d.fonts.push_back(f);
      } else if (IEq(c.name(), "Default")) {
        DefaultDecl s;
        // These two attribute lookups go through pugixml and are case-sensitive; a missing
        // attribute reads as an empty string, so a <Default> without name is dropped.
        s.controlClass = c.attribute("name").value();
        s.value = c.attribute("value").value();
        if (!s.controlClass.empty()) d.defaults.push_back(s);
      } else if (IEq(c.name(), "Image") || IEq(c.name(), "Style")) {
        // Resource declarations: images load on demand, so nothing to keep.
      } else {
        XmlElement e;
        ReadElement(c, e, 0);
        d.roots.push_back(std::move(e));
      }
    }
  } else {
    XmlElement e;
    ReadElement(root, e, 0);
    d.roots.push_back(std::move(e));
  }
  out = std::move(d);
  return true;
}

}  // namespace skinkit::core
