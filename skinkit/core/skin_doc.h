#pragma once
// A layout file read into plain data: the <Window> settings, its <Font> and
// <Default> elements, and the tree of control elements. Portable (pugixml).
#include <string>
#include <string_view>
#include <vector>

#include "skinkit/core/attr.h"

namespace skinkit::core {

// Control elements nested deeper than this (counting from the first control
// element) are dropped with their children.
constexpr int kMaxElementDepth = 64;
// Font sizes (pixels at 100 %) above this are cut down to it.
constexpr int kMaxFontSize = 500;

struct XmlElement {
  std::string tag;                  // control class name as written ("Button", "MyGifAnim")
  AttrList attrs;                   // in document order
  std::vector<XmlElement> children;
  const std::string* Find(std::string_view name) const;  // case-insensitive
};

struct FontDecl {
  int id = -1;           // -1: next index in document order
  std::string name;      // face name (UTF-8)
  int size = 12;
  bool bold = false, underline = false, italic = false;
  bool isDefault = false;
};

struct DefaultDecl {
  std::string controlClass;  // "CheckBox"
  std::string value;         // attribute list
};

struct SkinDocument {
  bool hasWindow = false;        // root was <Window>
  AttrList windowAttrs;          // size, mininfo, caption, sizebox, roundcorner, alpha, layered...
  std::vector<FontDecl> fonts;
  std::vector<DefaultDecl> defaults;
  std::vector<XmlElement> roots;  // control elements (a window has one)
};

// Parses layout XML (UTF-8). Returns false with a message on malformed XML.
[[nodiscard]] bool ParseSkinDocument(std::string_view xml, SkinDocument& out, std::string* error = nullptr);

}  // namespace skinkit::core
