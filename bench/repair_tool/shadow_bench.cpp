// Time to compute the repair window's shadow picture (400 x 515 window,
// size 8, sharpness 20) beside one plain fill of a bitmap of the same size,
// both measured in this run. Goal: the shadow under 10 times the fill.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/shadow_image.h"

using Clock = std::chrono::steady_clock;

namespace {

// Keeps the compiler from dropping work whose result is never read.
void Escape(void* p) { asm volatile("" : : "g"(p) : "memory"); }

template <class F>
double MedianMicros(int rounds, int reps, F&& f) {
  std::vector<double> per;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f(i);
    const auto t1 = Clock::now();
    per.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / reps);
  }
  std::sort(per.begin(), per.end());
  return per[per.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 200;
  const int w = 400, h = 515;
  fixbrowser::ShadowSettings s;
  s.size = 8;
  s.sharpness = 20;
  s.xOffset = 0;
  s.yOffset = 0;
  const int sw = w + 2 * s.size, sh = h + 2 * s.size;
  const std::vector<fixbrowser::Span> spans = fixbrowser::FullSpans(w, h);
  std::vector<std::uint32_t> bitmap(static_cast<std::size_t>(sw) * sh);

  // Warm both up once so neither pays for first touches of the pages.
  fixbrowser::MakeShadowImageInto(w, h, spans, s, bitmap.data());

  const double fill = MedianMicros(rounds, reps, [&](int i) {
    std::fill(bitmap.begin(), bitmap.end(), 0x96000000u + static_cast<std::uint32_t>(i));
    Escape(bitmap.data());
  });
  const double shadow = MedianMicros(rounds, reps, [&](int) {
    fixbrowser::MakeShadowImageInto(w, h, spans, s, bitmap.data());
    Escape(bitmap.data());
  });
  const double ratio = shadow / fill;
  std::printf("bitmap %dx%d (%zu pixels), %d rounds x %d repetitions, medians\n", sw, sh, bitmap.size(), rounds, reps);
  std::printf("plain fill      %9.1f us\n", fill);
  std::printf("shadow picture  %9.1f us\n", shadow);
  std::printf("ratio shadow/fill %.2f (goal < 10): %s\n", ratio, ratio < 10.0 ? "met" : "MISSED");
  return 0;
}
