#pragma once
// Where the magnifier goes and what it shows: the frame's place beside the
// selection or the pointer, the zoomed source and destination, and the two
// text lines under the zoom.
#include <string>

#include "core/geometry.h"

namespace zc::core {

struct MagnifierInput {
  Size screen;             // virtual screen size
  int scale = 1;           // s
  Size frame{118, 148};    // W x H of the frame image (x s)
  int gap = 5;             // g (x s)
  Point pointer;           // client coordinates
  bool hasSelection = false;
  Rect selection;          // normalised, when hasSelection
  bool toolbarVisible = false;
  Rect toolbar;            // client coordinates, when visible
};

struct MagnifierLayout {
  Rect frame;       // where the frame image is drawn at its own size
  Rect zoomDest;    // (x + 5s, y + 3s, w = W - 10s, h = H - 50s)
  Rect zoomSource;  // (p.x - w/8, p.y - h/8) of size w/4 x h/4, stretched fourfold
  Rect sizeText;    // box of the "(w,h)" line
  Rect colorText;   // box of the "RGB:#RRGGBB" line
};

MagnifierLayout PlaceMagnifier(const MagnifierInput& in);

// "(%d,%d)" with the selection's width and height.
std::string MagnifierSizeText(int width, int height);
// "RGB:#%02X%02X%02X" of the pixel under the pointer.
std::string MagnifierColorText(unsigned r, unsigned g, unsigned b);

}  // namespace zc::core
