// Layout documents: malformed XML is refused with a message and leaves the
// caller's document alone; a document that loads holds what its root says.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "skinkit/core/skin_doc.h"

using namespace skinkit::core;

namespace {

size_t CheckElement(const XmlElement& e, size_t depth) {
  FUZZ_CHECK(!e.tag.empty());
  for (auto& [k, v] : e.attrs) {
    const std::string* found = e.Find(k);
    FUZZ_CHECK(found != nullptr);
    // Find answers the first attribute of that name, whatever its case.
    for (auto& [k2, v2] : e.attrs) {
      if (ToLower(k2) == ToLower(k)) {
        FUZZ_CHECK(found == &v2);
        break;
      }
    }
  }
  size_t n = 1;
  for (const XmlElement& c : e.children) n += CheckElement(c, depth + 1);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  SkinDocument doc;
  doc.windowAttrs = {{"sentinel", "1"}};
  std::string error;
  if (!ParseSkinDocument(xml, doc, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(doc.windowAttrs.size() == 1 && doc.windowAttrs[0].first == "sentinel");
    FUZZ_CHECK(doc.roots.empty() && !doc.hasWindow);
    return 0;
  }
  if (!doc.hasWindow) {
    FUZZ_CHECK(doc.roots.size() == 1);
    FUZZ_CHECK(doc.windowAttrs.empty() && doc.fonts.empty() && doc.defaults.empty());
  }
  for (const FontDecl& f : doc.fonts) FUZZ_CHECK(f.size > 0);
  for (const DefaultDecl& d : doc.defaults) FUZZ_CHECK(!d.controlClass.empty());
  for (const XmlElement& e : doc.roots) CheckElement(e, 0);

  // Loading the same text twice gives the same document.
  SkinDocument again;
  FUZZ_CHECK(ParseSkinDocument(xml, again));
  FUZZ_CHECK(again.windowAttrs == doc.windowAttrs && again.roots.size() == doc.roots.size() &&
             again.fonts.size() == doc.fonts.size());
  return 0;
}
