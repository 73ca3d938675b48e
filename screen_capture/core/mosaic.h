#pragma once
// The mosaic: the region a stroke paints (discs joined by bands) and the
// cells drawn over it, computed on 32-bit BGRA pixel buffers so the glue
// only copies the result to the screen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geometry.h"

namespace zc::core {

// A top-down 32-bit buffer: byte order B, G, R, A per pixel; `stride` bytes
// from one row to the next (at least 4 x width).
struct PixelView {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
};
struct ConstPixelView {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
  ConstPixelView() = default;
  ConstPixelView(const std::uint8_t* p, int w, int h, std::ptrdiff_t s) : pixels(p), width(w), height(h), stride(s) {}
  ConstPixelView(const PixelView& v) : pixels(v.pixels), width(v.width), height(v.height), stride(v.stride) {}
};
// Whether the view is usable (pixels, positive sizes, stride >= 4 x width).
bool ValidView(const ConstPixelView& v);

// Disc diameter of a stroke: 7 x size x s, but 30 x s for the big size (6).
int MosaicDiscSize(int size, int scale);
// Cell size from the blur slider's value (clamped to 0..100): (v + 1) / 10
// gives 0-1 -> 10, 2-3 -> 15, 4-5 -> 20, 6-7 -> 25, 8-9 -> 30, 10 -> 35.
int MosaicCellFromSlider(int value);
constexpr int kInitialMosaicCell = 18;

// One figure of the region: a disc (its bounding square) or a quadrilateral.
struct MosaicFigure {
  bool disc = false;
  Rect box;          // disc: the bounding square
  Point quad[4];     // quadrilateral corners, in order
};

class MosaicRegion {
 public:
  // Adds the disc of side `d` whose bounding box has its top-left at `p` and,
  // from the second point on, the two bands joining it to the previous disc.
  void AddPoint(Point p, int d);
  bool Empty() const { return figures_.empty(); }
  // Bounding box of every figure (all zero when empty).
  Rect Bounds() const;
  // Coverage of the pixels of `area`: one byte per pixel, row by row, 1 where
  // the pixel is painted (its centre lies in a figure); empty when `area` is
  // empty. Kept between calls: a finished region is painted on every frame,
  // and a growing one only adds its new figures while the area stays. Not
  // for use from two threads at once.
  const std::vector<std::uint8_t>& CachedMask(const Rect& area) const;

 private:
  void AddToMask(std::vector<std::uint8_t>& mask, const Rect& area, std::size_t firstFigure) const;

  std::vector<MosaicFigure> figures_;
  mutable Rect cacheArea_;
  mutable std::size_t cacheFigures_ = 0;
  mutable std::vector<std::uint8_t> cacheMask_;
  Point last_;
  int lastD_ = 0;
};

// The cell colour of cell (X, Y) of side c sampled from `src`: seven pixels
// (the four corners of the aligned cell, its centre, top middle and left
// middle), each channel divided by 7 before summing, alpha 0xFF. Samples
// outside the buffer are taken from the nearest pixel inside it. Returns
// 0xAARRGGBB.
std::uint32_t MosaicCellColor(const ConstPixelView& src, int X, int Y, int c);

// Paints the mosaic of `region` with cells of side c into `dst`, sampling
// `src` (which may be the same buffer: all samples are read before anything
// is written). Only pixels inside the region, `clip` and both buffers change;
// each gets its cell's colour veiled with white at alpha 0x32. Returns false
// (nothing written) for invalid views or c < 1.
bool PaintMosaic(const ConstPixelView& src, const PixelView& dst, const MosaicRegion& region, int c,
                 const Rect& clip);

// One channel veiled with white at alpha 0x32, as the mosaic's veil.
constexpr unsigned VeilChannel(unsigned v) { return (255u * 0x32u + v * (255u - 0x32u) + 127u) / 255u; }

}  // namespace zc::core
