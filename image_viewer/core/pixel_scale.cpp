/*
 * Reduces and scales pixels in plain loops. Halve averages 2 x 2 blocks into a half-size buffer.
 * ScaleBilinear samples a window of a picture shown at another size, using column and row taps
 * computed once by Taps. Both ask the cancel callback every 32 rows.
 */
#include "core/pixel_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pictoscope {

namespace {

constexpr int kRowsBetweenChecks = 32;

bool Valid(const PixelsView& v) {
  return v.bits && v.width > 0 && v.height > 0 && v.stride >= v.width * 4;
}
bool Valid(const PixelsOut& v) {
  return v.bits && v.width > 0 && v.height > 0 && v.stride >= v.width * 4;
}

// Where output column or row i (of a picture `shown` long, starting `offset`
// into it) samples a source `size` long: the lower index and the weight of
// the next one, in 1/256.
struct Tap {
  int index;
  int weight;
};
std::vector<Tap> Taps(int count, int offset, int shown, int size) {
  std::vector<Tap> taps(static_cast<std::size_t>(count));
  const double scale = static_cast<double>(size) / shown;
  for (int i = 0; i < count; ++i) {
    // Pixel centres are aligned. Example: size 100 shown at 50 with offset 0 gives scale 2; column
    // 0 samples 0.5 (index 0, weight 128) and column 49 samples 98.5 (index 98, weight 128).
    double at = (offset + i + 0.5) * scale - 0.5;
    at = std::clamp(at, 0.0, static_cast<double>(size - 1));
    int lo = static_cast<int>(std::floor(at));
    int w = static_cast<int>(std::lround((at - lo) * 256));
    // At the last source index the weight is forced to 0, so the index past the end is never read.
    if (lo >= size - 1) {
      lo = size - 1;
      w = 0;
    }
    // A fraction such as 0.999 rounds to 256. Moving to the next index with weight 0 keeps every
    // weight within 0..255.
    if (w == 256) {
      ++lo;
      w = 0;
    }
    taps[static_cast<std::size_t>(i)] = Tap{lo, w};
  }
  return taps;
}

}  // namespace

bool Halve(const PixelsView& from, const PixelsOut& to, const std::function<bool()>& cancelled) {
  if (!Valid(from) || !Valid(to) || to.width != from.width / 2 || to.height != from.height / 2) return false;
  for (int y = 0; y < to.height; ++y) {
    if (y % kRowsBetweenChecks == 0 && cancelled && cancelled()) return false;
    const std::uint8_t* a = from.bits + static_cast<std::ptrdiff_t>(2 * y) * from.stride;
    const std::uint8_t* b = a + from.stride;
    std::uint8_t* d = to.bits + static_cast<std::ptrdiff_t>(y) * to.stride;
    // Each output pixel averages two adjacent source pixels (8 bytes) from rows 2y and 2y+1,
    // channel by channel, rounding half up through the +2. An odd last column or row of from is
    // ignored.
    for (int x = 0; x < to.width; ++x, a += 8, b += 8, d += 4)
      for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
  }
  return true;
}

bool ScaleBilinear(const PixelsView& from, int pictureWidth, int pictureHeight, int left, int top,
                   const PixelsOut& to, const std::function<bool()>& cancelled) {
  if (!Valid(from) || !Valid(to) || pictureWidth <= 0 || pictureHeight <= 0) return false;
  const std::vector<Tap> xs = Taps(to.width, left, pictureWidth, from.width);
  const std::vector<Tap> ys = Taps(to.height, top, pictureHeight, from.height);
  for (int y = 0; y < to.height; ++y) {
    if (y % kRowsBetweenChecks == 0 && cancelled && cancelled()) return false;
    std::uint8_t* d = to.bits + static_cast<std::ptrdiff_t>(y) * to.stride;
    const int py = top + y;
    if (py < 0 || py >= pictureHeight) {
      std::fill(d, d + to.width * 4, std::uint8_t{0});
      continue;
    }
    const Tap ty = ys[static_cast<std::size_t>(y)];
    const std::uint8_t* r0 = from.bits + static_cast<std::ptrdiff_t>(ty.index) * from.stride;
    // With a row weight of 0 the second row gets no weight, so r0 is reused rather than reading a
    // row that may lie past the last one.
    const std::uint8_t* r1 = ty.weight ? r0 + from.stride : r0;
    for (int x = 0; x < to.width; ++x, d += 4) {
      const int px = left + x;
      if (px < 0 || px >= pictureWidth) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      const Tap tx = xs[static_cast<std::size_t>(x)];
      const std::uint8_t* p00 = r0 + tx.index * 4;
      const std::uint8_t* p10 = r1 + tx.index * 4;
      const int nx = tx.weight ? 4 : 0;
      for (int c = 0; c < 4; ++c) {
        const int top0 = p00[c] * (256 - tx.weight) + p00[c + nx] * tx.weight;
        const int bottom0 = p10[c] * (256 - tx.weight) + p10[c + nx] * tx.weight;
        // The two 8-bit weights give a 16-bit fixed-point result. At most 255*256*256 fits an int,
        // and adding 32768 before >> 16 rounds to the nearest value.
        d[c] = static_cast<std::uint8_t>((top0 * (256 - ty.weight) + bottom0 * ty.weight + 32768) >> 16);
      }
    }
  }
  return true;
}

}  // namespace pictoscope
