/*
 * Computes where the magnifier frame sits and the rectangles of its zoomed view and two text
 * lines, and formats those lines. With a selection, the frame goes beside it and moves off the
 * toolbar. Without one, it follows the pointer.
 */
#include "core/magnifier.h"

#include <cstdio>

#include "core/texts.h"

namespace zc::core {

MagnifierLayout PlaceMagnifier(const MagnifierInput& in) {
  const int W = in.frame.cx, H = in.frame.cy, g = in.gap, s = in.scale;
  const Point p = in.pointer;
  int x, y;
  if (in.hasSelection) {
    const Rect& sel = in.selection;
    x = sel.right + g;
    // Example: screen width 1920, W 118, g 5, selection right 1850. Here x 1855 would end at 1973,
    // so the frame moves to the selection's left. If that is off-screen too, it goes just inside
    // the selection's left side.
    if (x + W > in.screen.cx) {
      x = sel.left - W - g;
      if (x < 0) x = sel.left + g;
    }
    y = sel.top;
    if (sel.top + H > in.screen.cy) y = sel.bottom - H;
    // An overlap with the toolbar moves the frame above the toolbar. If that would be off the top,
    // it goes below; if that is off the bottom too, it goes g below the selection's top.
    if (in.toolbarVisible && Intersects(in.toolbar, Rect{x, y, x + W, y + H})) {
      y = in.toolbar.top - H - g;
      if (y < 0) {
        y = in.toolbar.bottom + g;
        if (y + H > in.screen.cy) y = sel.top + g;
      }
    }
  } else {
    x = p.x + 5 * s;
    if (p.x + 5 * s + W > in.screen.cx) x = p.x - W - 5 * s;
    y = p.y + 25 + 5 * s;  // 25 stays unscaled: the pointer's own height
    if (y + H > in.screen.cy) y = p.y - H - 5 * s;
  }
  MagnifierLayout m;
  m.frame = Rect{x, y, x + W, y + H};
  // With the 118 x 148 frame at scale 1, w is 108 and h is 98. The source is then 27 x 24 pixels,
  // starting 13 left of and 12 above the pointer.
  const int w = W - 10 * s, h = H - 50 * s;
  m.zoomDest = Rect{x + 5 * s, y + 3 * s, x + 5 * s + w, y + 3 * s + h};
  const int sx = p.x - w / 8, sy = p.y - h / 8;
  m.zoomSource = Rect{sx, sy, sx + w / 4, sy + h / 4};
  m.sizeText = Rect{x + 5 * s, y + H - 41 * s, x + 5 * s + w, y + H - 41 * s + 15 * s};
  m.colorText = Rect{x + 5 * s, y + H - 25 * s, x + 5 * s + w, y + H - 25 * s + 15 * s};
  return m;
}

std::string MagnifierSizeText(int width, int height) {
  char buf[32];
  // snprintf truncates anything longer than the 31 characters the buffer holds.
  std::snprintf(buf, sizeof buf, texts::kMagnifierSizeFormat, width, height);
  return buf;
}

std::string MagnifierColorText(unsigned r, unsigned g, unsigned b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, texts::kMagnifierColorFormat, r & 0xFF, g & 0xFF, b & 0xFF);
  return buf;
}

}  // namespace zc::core
