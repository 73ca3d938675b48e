// The mosaic on any picture, stroke, cell size and clip: nothing outside the
// region, the clip or the picture changes (the guard bytes around every row
// stay), every painted pixel is its cell's colour under the veil, and
// painting a buffer onto itself gives the same picture as from a copy; the
// mask kept while a stroke grows equals one made afresh.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "core/mosaic.h"
#include "fuzz_check.h"

using namespace zc::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const int w = p.ConsumeIntegralInRange(1, 96);
  const int h = p.ConsumeIntegralInRange(1, 96);
  const int pad = p.ConsumeIntegralInRange(0, 3) * 4;
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w) * 4 + pad;
  const int c = p.ConsumeIntegralInRange(0, 40);
  const Rect clip{p.ConsumeIntegralInRange(-50, 150), p.ConsumeIntegralInRange(-50, 150),
                  p.ConsumeIntegralInRange(-50, 150), p.ConsumeIntegralInRange(-50, 150)};
  MosaicRegion region;
  std::vector<Point> points;
  const int d = p.ConsumeIntegralInRange(-2, 70);
  const Rect probe{p.ConsumeIntegralInRange(-20, 60), p.ConsumeIntegralInRange(-20, 60),
                   p.ConsumeIntegralInRange(0, 120), p.ConsumeIntegralInRange(0, 120)};
  for (int n = p.ConsumeIntegralInRange(0, 12); n > 0; --n) {
    points.push_back(Point{p.ConsumeIntegralInRange(-80, 180), p.ConsumeIntegralInRange(-80, 180)});
    region.AddPoint(points.back(), d);
    // A stroke being drawn: the kept mask grows with it and stays what the
    // same stroke gives when it is covered in one go.
    if (p.ConsumeBool()) {
      MosaicRegion whole;
      for (const Point& q : points) whole.AddPoint(q, d);
      FUZZ_CHECK(region.CachedMask(probe) == whole.CachedMask(probe));
    }
  }

  std::vector<uint8_t> src(static_cast<size_t>(stride) * h);
  for (size_t i = 0; i < src.size(); ++i) src[i] = p.ConsumeIntegral<uint8_t>();
  std::vector<uint8_t> dst = src;
  const ConstPixelView from(src.data(), w, h, stride);
  const bool ok = PaintMosaic(from, PixelView{dst.data(), w, h, stride}, region, c, clip);
  FUZZ_CHECK(ok == (c >= 1));

  const std::vector<uint8_t> mask = region.CachedMask(Rect{0, 0, w, h});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* a = src.data() + y * stride + x * 4;
      const uint8_t* b = dst.data() + y * stride + x * 4;
      const bool inRegion = !mask.empty() && mask[static_cast<size_t>(y) * w + x] != 0;
      const bool painted = ok && inRegion && clip.Contains(Point{x, y});
      if (!painted) {
        FUZZ_CHECK(a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]);
        continue;
      }
      const uint32_t cell = MosaicCellColor(from, x, y, c);
      FUZZ_CHECK(b[0] == VeilChannel(cell & 0xFF) && b[1] == VeilChannel(cell >> 8 & 0xFF) &&
                 b[2] == VeilChannel(cell >> 16 & 0xFF) && b[3] == 0xFF);
    }
    for (int i = 0; i < pad; ++i) FUZZ_CHECK(dst[y * stride + w * 4 + i] == src[y * stride + w * 4 + i]);
  }

  std::vector<uint8_t> same = src;
  PaintMosaic(ConstPixelView(same.data(), w, h, stride), PixelView{same.data(), w, h, stride}, region, c, clip);
  FUZZ_CHECK(same == dst);
  return 0;
}
