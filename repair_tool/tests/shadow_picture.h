#pragma once
// The shadow picture as a whole image, for the tests to read pixels from
// (the window draws it straight into its own bitmap).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/shadow_image.h"

namespace fixbrowser {

struct ShadowImage {
  int width = 0;   // w + 2*size
  int height = 0;  // h + 2*size
  std::vector<std::uint32_t> pixels;  // rows top to bottom; empty when no picture
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline ShadowImage MakeShadowImage(int w, int h, const std::vector<Span>& spans, const ShadowSettings& s) {
  ShadowImage img;
  const int sw = w + 2 * s.size, sh = h + 2 * s.size;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return img;
  img.pixels.resize(static_cast<std::size_t>(sw) * sh);
  if (MakeShadowImageInto(w, h, spans, s, img.pixels.data())) {
    img.width = sw;
    img.height = sh;
  } else {
    img.pixels.clear();
  }
  return img;
}

}  // namespace fixbrowser
