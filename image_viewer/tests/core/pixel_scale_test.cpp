// Reductions and scaled copies of premultiplied pixels, as the viewer's
// workers make them for painting.
#include "core/pixel_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pictoscope {
namespace {

using Px = std::uint32_t;  // 0xAARRGGBB, stored little-endian as B, G, R, A

struct Picture {
  int w, h;
  std::vector<Px> px;
  Picture(int width, int height, Px fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Px& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  PixelsView View() const { return PixelsView{reinterpret_cast<const std::uint8_t*>(px.data()), w, h, w * 4}; }
  PixelsOut Out() { return PixelsOut{reinterpret_cast<std::uint8_t*>(px.data()), w, h, w * 4}; }
};

// A picture of four solid quarters: tl, tr, bl, br.
Picture Quarters(int w, int h, Px tl, Px tr, Px bl, Px br) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
  return p;
}

constexpr Px kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

TEST(Halve, AveragesEachBlockAndDropsAnOddEdge) {
  Picture from(5, 3, kWhite);
  from.At(0, 0) = 0xFF000000;  // one black pixel in the first block
  from.At(2, 0) = 0x80402010;  // a half-transparent pixel in the second
  Picture to(2, 1);
  ASSERT_TRUE(Halve(from.View(), to.Out()));
  EXPECT_EQ(to.At(0, 0), 0xFFBFBFBFu);  // (0 + 3 * 255 + 2) / 4 = 191
  EXPECT_EQ(to.At(1, 0), 0xDFCFC7C3u);  // per channel (v + 3 * 255 + 2) / 4
}

TEST(Halve, RefusesSizesThatDoNotFitAndStopsWhenCancelled) {
  Picture from(8, 8, kRed), wrong(3, 4), right(4, 4);
  EXPECT_FALSE(Halve(from.View(), wrong.Out()));
  EXPECT_FALSE(Halve(PixelsView{}, right.Out()));
  EXPECT_FALSE(Halve(from.View(), right.Out(), [] { return true; }));
  EXPECT_TRUE(Halve(from.View(), right.Out(), [] { return false; }));
  EXPECT_EQ(right.At(3, 3), kRed);
}

TEST(ScaleBilinear, ReproducesThePictureAtItsOwnSizeAndKeepsSolidColours) {
  const Picture q = Quarters(8, 6, kRed, kBlue, kGreen, kWhite);
  Picture same(8, 6);
  ASSERT_TRUE(ScaleBilinear(q.View(), 8, 6, 0, 0, same.Out()));
  EXPECT_EQ(same.px, q.px);

  struct Case {
    const char* name;
    int sw, sh, pw, ph;
  } cases[] = {
      {"down by 2", 16, 12, 8, 6}, {"down by 1.7", 17, 11, 10, 6}, {"up by 3", 4, 3, 12, 9}, {"to one pixel", 9, 9, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture solid(c.sw, c.sh, 0x80402010);
    Picture out(c.pw, c.ph);
    ASSERT_TRUE(ScaleBilinear(solid.View(), c.pw, c.ph, 0, 0, out.Out()));
    for (Px p : out.px) EXPECT_EQ(p, 0x80402010u);
  }
}

TEST(ScaleBilinear, APartOfALargerPictureShowsWhatLiesThere) {
  // The 40 x 40 quarters shown at 80 x 80; the copy is the 30 x 30 part at (45, 5):
  // all of it in the top-right quarter, away from the edges the filter blends.
  const Picture q = Quarters(40, 40, kRed, kBlue, kGreen, kWhite);
  Picture part(30, 30);
  ASSERT_TRUE(ScaleBilinear(q.View(), 80, 80, 45, 5, part.Out()));
  for (Px p : part.px) EXPECT_EQ(p, kBlue);
  // Across the middle: the left of the copy red, its right blue.
  Picture across(20, 1);
  ASSERT_TRUE(ScaleBilinear(q.View(), 80, 80, 30, 10, across.Out()));
  EXPECT_EQ(across.At(0, 0), kRed);
  EXPECT_EQ(across.At(19, 0), kBlue);
}

TEST(ScaleBilinear, OutsideThePictureIsTransparentAndBadInputIsRefused) {
  const Picture red(10, 10, kRed);
  Picture out(6, 6, kWhite);
  ASSERT_TRUE(ScaleBilinear(red.View(), 10, 10, -3, 7, out.Out()));
  EXPECT_EQ(out.At(0, 0), 0u);  // left of the picture
  EXPECT_EQ(out.At(5, 5), 0u);  // below it
  EXPECT_EQ(out.At(4, 1), kRed);
  EXPECT_FALSE(ScaleBilinear(red.View(), 0, 10, 0, 0, out.Out()));
  EXPECT_FALSE(ScaleBilinear(PixelsView{}, 10, 10, 0, 0, out.Out()));
  EXPECT_FALSE(ScaleBilinear(red.View(), 10, 10, 0, 0, out.Out(), [] { return true; }));
}

}  // namespace
}  // namespace pictoscope
