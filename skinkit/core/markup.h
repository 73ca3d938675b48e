#pragma once
// Label markup: <f n>text</f> (font index n), <c #AARRGGBB>text</c> (colour),
// <b>, <i>, <u> (bold, italic, underline), <n> (line break), <a>..</a>
// (link colour). Tags nest; unknown or broken tags are kept as plain text;
// an unclosed tag runs to the end. Text is UTF-16/32 wide text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skinkit::core {

struct TextRun {
  std::wstring text;
  int font = -1;           // -1 = the label's own font
  bool hasColor = false;
  uint32_t color = 0;      // 0xAARRGGBB when hasColor
  bool bold = false, italic = false, underline = false, link = false;
  bool lineBreak = false;  // a <n> break: text is empty
};

std::vector<TextRun> ParseMarkup(std::wstring_view text);
// The text a markup string shows (tags removed, <n> as '\n').
std::wstring StripMarkup(std::wstring_view text);

}  // namespace skinkit::core
