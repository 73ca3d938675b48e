/*
 * Splits label markup into styled runs in one pass over the text, using a stack of styles. Each
 * opening tag pushes a copy of the current top with one property changed, and a closing tag cuts
 * the stack back to just below the innermost level opened by the same letter. Plain characters
 * gather in a pending buffer, which is flushed as a run just before every style change, so each
 * run carries the style that was in force when its text was read. Anything that does not parse as
 * a known tag is kept as text, and StripMarkup reuses the parser to recover the shown text.
 */
#include "skinkit/core/markup.h"

#include <cstdlib>
#include <string>

namespace skinkit::core {
namespace {

struct Style {
  int font = -1;
  bool hasColor = false;
  uint32_t color = 0;
  bool bold = false, italic = false, underline = false, link = false;
  // The letter is what a closing tag matches against; the base level keeps 0 and is never popped.
  wchar_t tag = 0;  // which tag opened this level
};

// Trims spaces and one optional '#' or 0x prefix, then needs exactly 6 or 8 hex digits; six digits
// get full alpha, so "#7D7D7D" gives 0xFF7D7D7D. On failure out is left as it was.
bool ParseHexColor(std::wstring_view s, uint32_t& out) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  if (!s.empty() && s.front() == L'#') s.remove_prefix(1);
  else if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) s.remove_prefix(2);
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t v = 0;
  for (wchar_t c : s) {
    int d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  if (s.size() == 6) v |= 0xFF000000u;
  out = v;
  return true;
}

bool ParseIndex(std::wstring_view s, int& out) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  // At most six digits keeps the value at or below 999999, so it cannot overflow int; signs are
  // rejected.
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (wchar_t c : s) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + (c - L'0');
  }
  out = v;
  return true;
}

}  // namespace

std::vector<TextRun> ParseMarkup(std::wstring_view text) {
  std::vector<TextRun> runs;
  // Starts with one default level (font -1, no colour) that the closing-tag loop below never
  // removes, because it stops at index 1.
  std::vector<Style> stack(1);
  std::wstring pending;
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& s = stack.back();
    TextRun r;
    r.text = std::move(pending);
    r.font = s.font;
    r.hasColor = s.hasColor;
    r.color = s.color;
    r.bold = s.bold;
    r.italic = s.italic;
    r.underline = s.underline;
    r.link = s.link;
    runs.push_back(std::move(r));
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    wchar_t c = text[i];
    if (c != L'<') {
      pending += c;
      ++i;
      continue;
    }
    // Without a later '>' the rest of the text, '<' included, is literal.
    size_t close = text.find(L'>', i + 1);
    if (close == std::wstring_view::npos) {
      pending.append(text.substr(i));
      break;
    }
    std::wstring_view tag = text.substr(i + 1, close - i - 1);
    bool handled = false;
    if (!tag.empty() && tag[0] == L'/') {
      // Closing tag: pops the innermost level opened by the same letter.
      std::wstring_view name = tag.substr(1);
      // Only single-letter closers count, and only if a matching level is open; "</x>" with no
      // open x stays as text. Closing an outer level also drops any levels nested inside it, so in
      // "<b><i>x</b>" both go.
      if (name.size() == 1) {
        for (size_t k = stack.size(); k-- > 1;) {
          if (stack[k].tag == name[0]) {
            flush();
            stack.resize(k);
            handled = true;
            break;
          }
        }
      }
    } else if (tag == L"n") {
      flush();
      TextRun br;
      br.lineBreak = true;
      runs.push_back(br);
      handled = true;
    } else if (!tag.empty()) {
      wchar_t name = tag[0];
      std::wstring_view arg = tag.size() > 1 ? tag.substr(1) : std::wstring_view();
      // An argument must follow a space, so "<c#FF0000>" or "<bx>" is not taken as a tag.
      bool argOk = arg.empty() || arg[0] == L' ';
      Style s = stack.back();
      s.tag = name;
      if (argOk) {
        switch (name) {
          case L'f': {
            int idx;
            if (ParseIndex(arg, idx)) {
              s.font = idx;
              handled = true;
            }
            break;
          }
          case L'c': {
            uint32_t col;
            if (ParseHexColor(arg, col)) {
              s.hasColor = true;
              s.color = col;
              handled = true;
            }
            break;
          }
          case L'b':
            s.bold = true;
            // Bold, italic and underline accept no argument: "<b 1>" stays as text.
            handled = arg.empty();
            break;
          case L'i':
            s.italic = true;
            handled = arg.empty();
            break;
          case L'u':
            s.underline = true;
            handled = arg.empty();
            break;
          case L'a':
            s.link = true;
            // A link accepts any argument and ignores it.
            handled = true;
            break;
          default:
            break;
        }
      }
      if (handled) {
        flush();
        stack.push_back(s);
      }
    }
    if (handled) {
      i = close + 1;
    } else {
      // Only the '<' is kept and scanning resumes right after it, so the would-be tag body is read
      // as ordinary text and any later '<' inside it can still start a tag.
      pending += L'<';
      ++i;
    }
  }
  flush();
  return runs;
}

std::wstring StripMarkup(std::wstring_view text) {
  std::wstring out;
  for (const TextRun& r : ParseMarkup(text)) {
    if (r.lineBreak) out += L'\n';
    else out += r.text;
  }
  return out;
}

}  // namespace skinkit::core
