// Row titles and secondary labels from arbitrary text and keyword: the label
// shows exactly the text (no character lost, added or read as a tag), in the
// font the row asks for, with red only on keyword characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/formatting.h"
#include "core/utf8.h"
#include "fuzz_check.h"
#include "skinkit/core/markup.h"

using namespace findwell;

namespace {

// Code points of valid UTF-8; false for anything else.
bool Decode(const std::string& s, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8CharLength(s, i);
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1 && c >= 0x80) return false;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (sizeof(wchar_t) == 2 && cp > 0xFFFF) return false;  // keep the check simple
    out += static_cast<wchar_t>(cp);
    i += n;
  }
  return true;
}

void CheckRuns(const std::wstring& markup, const std::wstring& text, int font,
               const std::set<wchar_t>& red_allowed) {
  FUZZ_CHECK(skinkit::core::StripMarkup(markup) == text);
  for (const skinkit::core::TextRun& r : skinkit::core::ParseMarkup(markup)) {
    FUZZ_CHECK(r.font == font && !r.bold && !r.italic && !r.underline && !r.link && !r.lineBreak);
    if (r.hasColor) {
      FUZZ_CHECK(r.color == 0xFFFF0000u);
      for (wchar_t c : r.text) FUZZ_CHECK(red_allowed.count(c) == 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const std::string keyword = p.ConsumeRandomLengthString(24);
  const std::string text = p.ConsumeRemainingBytesAsString();

  const std::string title = HighlightText(text, keyword);
  const std::string secondary = FontMarkup(2, text);
  FUZZ_CHECK(title.size() >= text.size() && secondary.size() >= text.size());

  std::wstring wtext, wkey, wtitle, wsecondary;
  if (!Decode(text, wtext) || !Decode(keyword, wkey)) return 0;
  FUZZ_CHECK(Decode(title, wtitle) && Decode(secondary, wsecondary));
  const std::set<wchar_t> keyChars(wkey.begin(), wkey.end());
  CheckRuns(wtitle, wtext, 1, keyChars);
  CheckRuns(wsecondary, wtext, 2, {});
  // Red appears exactly when the text shares a character with the keyword.
  bool shared = false;
  for (wchar_t c : wtext) shared = shared || keyChars.count(c);
  FUZZ_CHECK(shared == (title.find("<c #FF0000>") != std::string::npos));
  return 0;
}
