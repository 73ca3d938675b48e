/*
 * Parses the string formats of skin attributes: integers, rectangles, sizes, booleans, colours,
 * float anchors, alignment words, quoted attribute lists and image descriptors. The composite
 * parsers are built on the simple ones. ParseRect and ParseSize split on commas into ParseInt, and
 * ParseImageDesc reads an attribute list and hands each value to the matching parser. Each Parse
 * function writes its output only when the whole text is valid, and otherwise returns false with
 * the output unchanged. ApplyAlign differs: it updates flags word by word. ScaleValue and
 * ScaleRect convert 100 % values to another scale with rounding and int clamping.
 */
#include "skinkit/core/attr.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace skinkit::core {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits on commas into exactly n integers.
bool ParseInts(std::string_view text, int* out, size_t n) {
  // The piece count must be exactly n. An extra piece fails at the i >= n test, a missing one at
  // the final count, and an empty piece ("1,,2,3") fails inside ParseInt. `out` is filled as
  // pieces parse, so callers pass scratch arrays.
  size_t i = 0;
  while (true) {
    size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    if (i >= n || !ParseInt(part, out[i])) return false;
    ++i;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return i == n;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string ToLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool ParseInt(std::string_view text, int& out) {
  text = Trim(text);
  // from_chars accepts a leading minus but not a plus, so the plus is removed here by hand.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;  // "+-4" is no number
  }
  if (text.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters ("12px", "4 5") or a value outside int range fail the parse.
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ParseRect(std::string_view text, Rect& out) {
  int v[4];
  if (!ParseInts(text, v, 4)) return false;
  out = Rect{v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseSize(std::string_view text, Size& out) {
  int v[2];
  if (!ParseInts(text, v, 2)) return false;
  out = Size{v[0], v[1]};
  return true;
}

bool ParseBool(std::string_view text, bool& out) {
  text = Trim(text);
  // Only these four spellings, in any case, are accepted; "yes" or "on" return false.
  if (IEquals(text, "true") || text == "1") {
    out = true;
    return true;
  }
  if (IEquals(text, "false") || text == "0") {
    out = false;
    return true;
  }
  return false;
}

bool ParseColor(std::string_view text, uint32_t& argb) {
  text = Trim(text);
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // Once the prefix is gone, six digits mean RGB and eight mean ARGB. "#336699" becomes 0xFF336699
  // after the opaque alpha is added below.
  if (text.size() != 6 && text.size() != 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  if (text.size() == 6) v |= 0xFF000000u;
  argb = v;
  return true;
}

bool ParseAnchors(std::string_view text, Anchors& out) {
  double v[4];
  size_t n = 0;
  while (true) {
    size_t comma = text.find(',');
    std::string part(Trim(text.substr(0, comma)));
    if (n >= 4 || part.empty()) return false;
    char* end = nullptr;
    v[n] = std::strtod(part.c_str(), &end);
    // Each piece must be consumed entirely and lie within 0..1. The negated test also rejects NaN,
    // which fails every comparison.
    if (end != part.c_str() + part.size() || !(v[n] >= 0.0 && v[n] <= 1.0)) return false;
    ++n;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (n != 4) return false;
  out = Anchors{v[0], v[1], v[2], v[3]};
  return true;
}

int ScaleValue(int v, int percent) {
  long long p = static_cast<long long>(v) * percent;
  // Rounds half away from zero on the 64-bit product. 15 at 150 % gives (2250+50)/100 = 23, and
  // -15 gives -23. The product of two ints cannot overflow 64 bits, so only the final narrowing
  // needs clamping.
  long long r = p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100);
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

Rect ScaleRect(const Rect& r, int percent) {
  return Rect{ScaleValue(r.left, percent), ScaleValue(r.top, percent), ScaleValue(r.right, percent),
              ScaleValue(r.bottom, percent)};
}

bool ApplyAlign(std::string_view words, bool vertical, unsigned& flags) {
  bool ok = true;
  // Words may be separated by spaces, commas or '|'. An unknown word sets the result to false but
  // does not stop the loop, so known words still change flags.
  while (!words.empty()) {
    size_t end = words.find_first_of(" ,|");
    std::string_view w = Trim(words.substr(0, end));
    words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
    if (w.empty()) continue;
    if (IEquals(w, "left")) {
      // Left and top are zero bits, so choosing them only clears the other bits of their axis.
      flags = (flags & ~(kAlignCenter | kAlignRight)) | kAlignLeft;
    } else if (IEquals(w, "right")) {
      flags = (flags & ~(kAlignCenter | kAlignRight)) | kAlignRight;
    } else if (IEquals(w, "center") && !vertical) {
      flags = (flags & ~(kAlignCenter | kAlignRight)) | kAlignCenter;
    } else if (IEquals(w, "top")) {
      flags = (flags & ~(kAlignVCenter | kAlignBottom)) | kAlignTop;
    } else if (IEquals(w, "bottom")) {
      flags = (flags & ~(kAlignVCenter | kAlignBottom)) | kAlignBottom;
    } else if (IEquals(w, "vcenter") || (IEquals(w, "center") && vertical)) {
      flags = (flags & ~(kAlignVCenter | kAlignBottom)) | kAlignVCenter;
    } else {
      ok = false;
    }
  }
  return ok;
}

// A name runs up to '=' or white space, and spaces may surround the '='. A value runs to the next
// matching quote with no escapes, so 'a"b' holds a double quote. Duplicate names are kept in
// order, and empty text succeeds with an empty list.
bool ParseAttributeList(std::string_view text, AttrList& out) {
  AttrList result;
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  while (true) {
    skipSpace();
    if (i >= text.size()) break;
    size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    skipSpace();
    if (name.empty() || i >= text.size() || text[i] != '=') return false;
    ++i;
    skipSpace();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    char quote = text[i++];
    size_t close = text.find(quote, i);
    if (close == std::string_view::npos) return false;
    result.emplace_back(std::string(name), std::string(text.substr(i, close - i)));
    i = close + 1;
  }
  // `out` is replaced only after the whole text has parsed.
  out = std::move(result);
  return true;
}

bool ParseImageDesc(std::string_view text, ImageDesc& out) {
  std::string_view t = Trim(text);
  ImageDesc d;
  if (t.empty()) return false;
  // Any '=' in the text selects the key list form, so a file name containing '=' is parsed as an
  // attribute list.
  if (t.find('=') == std::string_view::npos) {
    // A bare file name.
    d.file = std::string(t);
    out = d;
    return true;
  }
  AttrList list;
  if (!ParseAttributeList(t, list)) return false;
  for (auto& [k, v] : list) {
    // Keys are matched in any case. A repeated key overwrites the earlier value, and "file" and
    // "res" set the same field.
    std::string key = ToLower(k);
    if (key == "file" || key == "res") {
      d.file = v;
    } else if (key == "dest") {
      if (!ParseRect(v, d.dest)) return false;
      d.hasDest = true;
    } else if (key == "source") {
      if (!ParseRect(v, d.source)) return false;
      d.hasSource = true;
    } else if (key == "corner") {
      if (!ParseRect(v, d.corner)) return false;
    } else if (key == "fade") {
      if (!ParseInt(v, d.fade) || d.fade < 0 || d.fade > 255) return false;
    } else if (key == "hole") {
      if (!ParseBool(v, d.hole)) return false;
    } else if (key == "xtiled") {
      if (!ParseBool(v, d.xtiled)) return false;
    } else if (key == "ytiled") {
      if (!ParseBool(v, d.ytiled)) return false;
    } else if (key == "mask") {
      if (!ParseColor(v, d.mask)) return false;
    }
    // Other keys (restype...) are accepted and ignored.
  }
  // A descriptor with keys but no file, such as only dest='...', fails and leaves `out` unchanged.
  if (d.file.empty()) return false;
  out = d;
  return true;
}

}  // namespace skinkit::core
