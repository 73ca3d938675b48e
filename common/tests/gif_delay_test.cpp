#include "common/gif_delay.h"

#include <gtest/gtest.h>

namespace {

TEST(GifFrameDelay, StoredHundredthsBecomeMillisecondsWithinSaneBounds) {
  struct Case {
    unsigned stored, ms;
  };
  const Case cases[] = {
      {0, 100},                 // "no delay" plays at the default
      {1, 10},    {7, 70},      // short delays are honoured
      {6000, 60000},            // a minute
      {6001, 60000},            // longer is cut to a minute
      {0xFFFFFFFFu, 60000},     // no overflow
  };
  for (const Case& c : cases) EXPECT_EQ(zq::GifFrameDelayMs(c.stored), c.ms) << c.stored;
}

}  // namespace
