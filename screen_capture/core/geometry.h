#pragma once
// Plain geometry of the capture overlay: integer points, sizes and rectangles
// in client coordinates of the capture window (the virtual screen's origin
// is (0, 0)), and colours in the COLORREF layout (0x00BBGGRR).
#include <array>
#include <cstdint>
#include <vector>

namespace zc::core {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(Point a, Point b) { return !(a == b); }
};

struct Size {
  int cx = 0, cy = 0;
  friend bool operator==(Size a, Size b) { return a.cx == b.cx && a.cy == b.cy; }
  friend bool operator!=(Size a, Size b) { return !(a == b); }
};

struct PointF {
  double x = 0, y = 0;
};

// Left and top inclusive, right and bottom exclusive (as a Win32 RECT). May
// be inverted (right < left or bottom < top) while a tracker is dragged.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // True when it holds no pixel (also when inverted).
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Win32 PtInRect: left <= x < right and top <= y < bottom.
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

// Sides swapped so that left <= right and top <= bottom.
Rect Normalized(const Rect& r);
// Grown by dx on the left and right and by dy on the top and bottom (shrunk when negative).
Rect Inflated(const Rect& r, int dx, int dy);
Rect Offsetted(const Rect& r, int dx, int dy);
// Common part of two rectangles; all zero when they do not overlap.
Rect Intersection(const Rect& a, const Rect& b);
bool Intersects(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b);
// The four bands between the sides of a rectangle before and after a change
// (left, top, right, bottom), reaching `margin` beyond them so that the frame
// line and its handles are inside: together they hold every pixel inside
// one rectangle and not the other, and both frames. All empty when the
// rectangle did not change. Both are normalised first.
std::array<Rect, 4> FrameChangeBands(const Rect& before, const Rect& after, int margin);
// The pixels a rectangle's outline covers, drawn with a centred pen of
// `penWidth` and square corners, as four bands (top, bottom, left, right)
// that do not overlap, when all its edges fall on whole pixels (an even pen
// width) and it has an inside; otherwise none (the outline covers parts of
// pixels there, or is one filled rectangle). Normalised first.
std::vector<Rect> OutlineBands(const Rect& r, int penWidth);
// (min x, min y, max x, max y) of two points.
Rect RectFromPoints(Point a, Point b);
// Inclusive containment: left <= x <= right and top <= y <= bottom.
bool ContainsInclusive(const Rect& r, Point p);

// The four arrow keys (virtual keys 0x25 to 0x28).
enum class ArrowKey { kLeft, kUp, kRight, kDown };
// The arrow key of a virtual-key code; false for any other key.
bool ArrowKeyFromVirtualKey(int vk, ArrowKey* key);

using ColorRef = std::uint32_t;  // 0x00BBGGRR
constexpr ColorRef MakeColorRef(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned RedOf(ColorRef c) { return c & 0xFF; }
constexpr unsigned GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }
// Opaque ARGB (0xAARRGGBB, alpha 0xFF) of a COLORREF, as the shapes are drawn.
constexpr std::uint32_t ArgbFromColorRef(ColorRef c) {
  return 0xFF000000u | (RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c);
}

}  // namespace zc::core
