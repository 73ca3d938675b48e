#pragma once
// The drop-shadow picture drawn around a top-level window: a pure function of
// the window's shape, its size and the shadow settings, giving premultiplied
// BGRA pixels (alpha in the top byte) ready for a per-pixel-alpha layered window.
#include <cstdint>
#include <vector>

namespace fixbrowser {

// Columns [start, end) of one row; empty when start >= end.
struct Span {
  int start;
  int end;
  bool empty() const { return start >= end; }
};

struct IntRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

struct ShadowSettings {
  std::uint8_t darkness = 150;  // alpha of the core
  std::uint8_t sharpness = 5;   // width of the soft edge
  std::int8_t size = 0;         // extent beyond each edge of the window
  std::int8_t xOffset = 5;
  std::int8_t yOffset = 5;
  std::uint32_t color = 0;      // 0x00BBGGRR
};

// Per window row, the columns from the first to the last pixel inside the
// region made of `rects` (window coordinates); rows without any pixel get
// the empty span {w, 0}.
std::vector<Span> SpansFromRects(int w, int h, const std::vector<IntRect>& rects);
// A window without a region: every row is [0, w).
std::vector<Span> FullSpans(int w, int h);

// Shadow of a w x h window whose rows are `spans` (one per row), into a
// caller's buffer of (w + 2*size) * (h + 2*size) words, which is cleared
// first. Pixels under the window itself are left fully transparent. Returns
// false (buffer untouched) when the sizes make no picture.
bool MakeShadowImageInto(int w, int h, const std::vector<Span>& spans,
                         const ShadowSettings& settings, std::uint32_t* out);

// Premultiplied BGRA word of a COLORREF-style colour at `alpha`.
std::uint32_t PremultipliedPixel(std::uint32_t color, unsigned alpha);

}  // namespace fixbrowser
