// The drop shadow for any window shape, size and settings: the picture has
// the promised size, never puts a pixel under the window, stays within the
// caller's buffer, and every pixel is a premultiplied shade of the colour no
// darker than the settings allow.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/shadow_image.h"
#include "tests/shadow_picture.h"
#include "fuzz_check.h"

using namespace fixbrowser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const int w = p.ConsumeIntegralInRange(1, 80);
  const int h = p.ConsumeIntegralInRange(1, 80);
  ShadowSettings s;
  s.darkness = p.ConsumeIntegral<uint8_t>();
  s.sharpness = p.ConsumeIntegralInRange<uint8_t>(0, 60);
  s.size = p.ConsumeIntegralInRange<int8_t>(-40, 40);
  s.xOffset = p.ConsumeIntegral<int8_t>();
  s.yOffset = p.ConsumeIntegral<int8_t>();
  s.color = p.ConsumeIntegral<uint32_t>() & 0xFFFFFF;

  std::vector<Span> spans;
  switch (p.ConsumeIntegralInRange(0, 2)) {
    case 0:
      spans = FullSpans(w, h);
      break;
    case 1: {  // a region made of rectangles, which may reach outside the window
      std::vector<IntRect> rects;
      for (int i = p.ConsumeIntegralInRange(0, 8); i > 0; --i) {
        IntRect r;
        r.left = p.ConsumeIntegralInRange(-20, w + 20);
        r.top = p.ConsumeIntegralInRange(-20, h + 20);
        r.right = p.ConsumeIntegralInRange(-20, w + 20);
        r.bottom = p.ConsumeIntegralInRange(-20, h + 20);
        rects.push_back(r);
      }
      spans = SpansFromRects(w, h, rects);
      break;
    }
    default:  // any span within the row, or an empty row
      for (int y = 0; y < h; ++y) {
        if (p.ConsumeBool()) {
          spans.push_back(Span{w, 0});
        } else {
          int a = p.ConsumeIntegralInRange(0, w), b = p.ConsumeIntegralInRange(0, w);
          spans.push_back(a < b ? Span{a, b} : Span{b, a});
        }
      }
      break;
  }
  FUZZ_CHECK(spans.size() == static_cast<size_t>(h));
  for (const Span& sp : spans) FUZZ_CHECK(sp.empty() || (sp.start >= 0 && sp.end <= w));

  const ShadowImage img = MakeShadowImage(w, h, spans, s);
  const int sw = w + 2 * s.size, sh = h + 2 * s.size;
  if (sw <= 0 || sh <= 0) {
    FUZZ_CHECK(img.pixels.empty() && img.width == 0 && img.height == 0);
    return 0;
  }
  FUZZ_CHECK(img.width == sw && img.height == sh);
  FUZZ_CHECK(img.pixels.size() == static_cast<size_t>(sw) * sh);

  const uint32_t full = PremultipliedPixel(s.color, s.darkness);
  for (int y = 0; y < sh; ++y) {
    // Shadow pixel (x, y) lies over window pixel (x - size + xOffset, y - size + yOffset).
    const int wy = y - s.size + s.yOffset;
    const Span* row = (wy >= 0 && wy < h) ? &spans[static_cast<size_t>(wy)] : nullptr;
    for (int x = 0; x < sw; ++x) {
      const uint32_t px = img.at(x, y);
      const int wx = x - s.size + s.xOffset;
      if (row && !row->empty() && wx >= row->start && wx < row->end) FUZZ_CHECK(px == 0);
      const uint32_t a = px >> 24;
      FUZZ_CHECK(a <= s.darkness);
      FUZZ_CHECK(((px >> 16) & 0xFF) <= (full >> 16 & 0xFF) && ((px >> 8) & 0xFF) <= (full >> 8 & 0xFF) &&
                 (px & 0xFF) <= (full & 0xFF));
      FUZZ_CHECK(px == 0 || px == PremultipliedPixel(s.color, a));
    }
  }

  // Into an exactly sized buffer: the same picture; too few rows: untouched.
  std::unique_ptr<uint32_t[]> buf(new uint32_t[static_cast<size_t>(sw) * sh]);
  FUZZ_CHECK(MakeShadowImageInto(w, h, spans, s, buf.get()));
  for (size_t i = 0; i < img.pixels.size(); ++i) FUZZ_CHECK(buf[i] == img.pixels[i]);
  buf[0] = 0xDEADBEEF;
  std::vector<Span> fewer(spans.begin(), spans.end() - 1);
  FUZZ_CHECK(!MakeShadowImageInto(w, h, fewer, s, buf.get()) && buf[0] == 0xDEADBEEF);
  return 0;
}
