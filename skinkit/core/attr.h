#pragma once
// Attribute value formats of skin layouts: rectangles "l,t,r,b", sizes
// "w,h", colours "#AARRGGBB", booleans, alignment words, image descriptors
// and attribute lists. Portable; never includes windows.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skinkit::core {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Size {
  int cx = 0, cy = 0;
  bool operator==(const Size& o) const { return cx == o.cx && cy == o.cy; }
};

// "l,t,r,b" (spaces allowed, negatives allowed). False on anything else.
[[nodiscard]] bool ParseRect(std::string_view text, Rect& out);
// "w,h".
[[nodiscard]] bool ParseSize(std::string_view text, Size& out);
// Decimal integer with optional sign.
[[nodiscard]] bool ParseInt(std::string_view text, int& out);
// "true"/"false" (also "1"/"0", any case).
[[nodiscard]] bool ParseBool(std::string_view text, bool& out);
// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or "AARRGGBB" -> 0xAARRGGBB.
[[nodiscard]] bool ParseColor(std::string_view text, uint32_t& argb);

// Relative float anchors "l,t,r,b" as fractions 0..1 of the parent's size
// (float="0.5,0.5,0.5,0.5" with pos="-75,-75,75,75" centres a 150 x 150 box).
struct Anchors {
  double left = 0, top = 0, right = 0, bottom = 0;
};
[[nodiscard]] bool ParseAnchors(std::string_view text, Anchors& out);

// Scales a value given at 100 % to percent (rounding half away from zero).
int ScaleValue(int v, int percent);
Rect ScaleRect(const Rect& r, int percent);

// Text alignment as flags (match DrawText's DT_* values so the Windows side
// can pass them on).
enum TextAlign : unsigned {
  kAlignLeft = 0x0, kAlignCenter = 0x1, kAlignRight = 0x2,
  kAlignTop = 0x0, kAlignVCenter = 0x4, kAlignBottom = 0x8,
  kAlignWordBreak = 0x10, kAlignSingleLine = 0x20, kAlignEndEllipsis = 0x8000,
};
// Applies a horizontal ("left", "center", "right") or vertical ("top",
// "vcenter", "center", "bottom") word to flags; "align" may hold both
// separated by spaces/commas. Returns false when a word is unknown.
[[nodiscard]] bool ApplyAlign(std::string_view words, bool vertical, unsigned& flags);

// Image descriptor: a bare file name, or key='value' pairs:
// file, res (same as file), dest, source, corner, fade, hole, xtiled, ytiled,
// mask. Rects stay at 100 %.
struct ImageDesc {
  std::string file;
  bool hasDest = false;
  Rect dest;
  bool hasSource = false;
  Rect source;
  Rect corner;
  int fade = 255;
  bool hole = false;
  bool xtiled = false, ytiled = false;
  uint32_t mask = 0;  // 0 = none, else colour made transparent
};
[[nodiscard]] bool ParseImageDesc(std::string_view text, ImageDesc& out);

// name="value" name2='value2' ... (as in default lists and Window attribute
// strings). Unquoted or unterminated values make the whole list invalid.
using AttrList = std::vector<std::pair<std::string, std::string>>;
[[nodiscard]] bool ParseAttributeList(std::string_view text, AttrList& out);

// ASCII-lowercase copy.
std::string ToLower(std::string_view s);

}  // namespace skinkit::core
