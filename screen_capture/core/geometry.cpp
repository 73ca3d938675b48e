/*
 * Free functions on the plain Rect and Point values: normalising, growing, moving, intersecting
 * and joining rectangles, plus band sets that bound the repaint around a changed frame or a drawn
 * outline. None keeps state, and each returns a new value. Intersection's all-zero result for no
 * overlap is what Intersects tests, and Union treats any empty side as adding nothing.
 */
#include "core/geometry.h"

#include <algorithm>

namespace zc::core {

Rect Normalized(const Rect& r) {
  return Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

std::vector<Rect> OutlineBands(const Rect& r, int penWidth) {
  const Rect n = Normalized(r);
  // An odd or non-positive pen, or a rectangle no wider or taller than the pen, gives no bands.
  // Example: (0,0,10,10) with pen 2 gives h = 1 and the bands top (-1,-1,11,1), bottom
  // (-1,9,11,11), left (-1,1,1,9) and right (9,1,11,9).
  if (penWidth <= 0 || penWidth % 2 != 0 || n.Width() <= penWidth || n.Height() <= penWidth) return {};
  const int h = penWidth / 2;
  return {Rect{n.left - h, n.top - h, n.right + h, n.top + h}, Rect{n.left - h, n.bottom - h, n.right + h, n.bottom + h},
          Rect{n.left - h, n.top + h, n.left + h, n.bottom - h}, Rect{n.right - h, n.top + h, n.right + h, n.bottom - h}};
}

Rect Inflated(const Rect& r, int dx, int dy) { return Rect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

Rect Offsetted(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

Rect Intersection(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // An inverted overlap is replaced by all zero, so no overlap always compares equal to Rect{}.
  return r.IsEmpty() ? Rect{} : r;
}

bool Intersects(const Rect& a, const Rect& b) { return !Intersection(a, b).IsEmpty(); }

Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

std::array<Rect, 4> FrameChangeBands(const Rect& before, const Rect& after, int margin) {
  const Rect o = Normalized(before), n = Normalized(after);
  if (o == n) return {};
  const int m = margin;
  const int top = std::min(o.top, n.top) - m, bottom = std::max(o.bottom, n.bottom) + m;
  const int left = std::min(o.left, n.left) - m, right = std::max(o.right, n.right) + m;
  // Example: before (10,10,50,50), after (10,10,60,50), margin 4 give left (6,6,14,54), top
  // (6,6,64,14), right (46,6,64,54) and bottom (6,46,64,54). The right band spans both old and new
  // right sides.
  return {Rect{left, top, std::max(o.left, n.left) + m, bottom},
          Rect{left, top, right, std::max(o.top, n.top) + m},
          Rect{std::min(o.right, n.right) - m, top, right, bottom},
          Rect{left, std::min(o.bottom, n.bottom) - m, right, bottom}};
}

Rect RectFromPoints(Point a, Point b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool ContainsInclusive(const Rect& r, Point p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool ArrowKeyFromVirtualKey(int vk, ArrowKey* key) {
  switch (vk) {
    case 0x25: *key = ArrowKey::kLeft; return true;
    case 0x26: *key = ArrowKey::kUp; return true;
    case 0x27: *key = ArrowKey::kRight; return true;
    case 0x28: *key = ArrowKey::kDown; return true;
    default: return false;
  }
}

}  // namespace zc::core
