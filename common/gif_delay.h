#pragma once
// How long an animated GIF frame stays on screen, shared by everything that
// plays GIFs. Portable.
#include <algorithm>

namespace zq {

// The frame delay in milliseconds from the value stored in the file (1/100 s).
// 0 plays at 100 ms: a file written with "no delay" must not spin the
// window's thread. Absurd values are cut to a minute.
inline unsigned GifFrameDelayMs(unsigned hundredths) {
  if (hundredths == 0) return 100;
  return std::min(hundredths, 6000u) * 10;
}

}  // namespace zq
