// The mosaic on a synthetic picture: disc sizes, the slider's cell sizes, the
// region a stroke paints (discs and the bands between them), the seven-sample
// cell colour, and painting that stays inside the region, the clip and the
// buffer, also when the source is the destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/mosaic.h"

namespace zc::core {
namespace {

// Whether the region paints the pixel (x, y), read as the painter reads it.
bool Painted(const MosaicRegion& r, int x, int y) { return r.CachedMask(Rect{x, y, x + 1, y + 1}).at(0) != 0; }

// A w x h BGRA picture with B = 3x, G = 3y, R = 200 and some stride padding.
struct Picture {
  // Picture owns its pixels, and copying it copies the vector, so a test can keep an untouched
  // original beside a painted copy.
  int w, h;
  // Bytes per row: four per pixel, plus pad bytes that no pixel uses.
  std::ptrdiff_t stride;
  std::vector<std::uint8_t> bytes;
  Picture(int width, int height, int pad = 0) : w(width), h(height), stride(width * 4 + pad) {
    // Every byte starts at 0xEE, so the pad bytes keep that value and later checks can show that
    // painting never wrote them.
    bytes.assign(static_cast<std::size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = At(x, y);
        // 3x and 3y stay below 256 for pictures up to 64 wide and high (63 gives 189), so blue and
        // green encode each pixel's column and row.
        p[0] = static_cast<std::uint8_t>(3 * x);
        p[1] = static_cast<std::uint8_t>(3 * y);
        p[2] = 200;
        p[3] = 0xFF;
      }
  }
  // A pixel sits at y times stride plus 4x, with B, G, R and A at offsets 0 to 3.
  std::uint8_t* At(int x, int y) { return bytes.data() + y * stride + x * 4; }
  // The view points into this Picture's bytes, so a copied Picture must be viewed through its own
  // View().
  PixelView View() { return PixelView{bytes.data(), w, h, stride}; }
};

// Sizes 1 and 2 give 7 per unit but 6 gives 30, so the disc is not the pen size times 7. Scale 2
// doubles each diameter.
TEST(Mosaic, DiscSizes) {
  struct Row {
    int size, scale, d;
  } rows[] = {{1, 1, 7}, {2, 1, 14}, {6, 1, 30}, {1, 2, 14}, {2, 2, 28}, {6, 2, 60}};
  for (const Row& r : rows) EXPECT_EQ(MosaicDiscSize(r.size, r.scale), r.d) << r.size << " x s=" << r.scale;
}

// Cell sizes step by 5 from 10 to 35, with each larger size starting at 19, 39, 59, 79 and 99.
// Values below 0 or above 100 clamp to the end sizes.
TEST(Mosaic, SliderCellSizes) {
  struct Row {
    int value, cell;
  } rows[] = {{0, 10},  {8, 10},  {9, 10},   {18, 10},  {19, 15}, {38, 15}, {39, 20}, {50, 20},
              {58, 20}, {59, 25}, {60, 25}, {78, 25}, {79, 30}, {80, 30},  {98, 30}, {99, 35}, {100, 35},
              {-40, 10}, {250, 35}};
  for (const Row& r : rows) EXPECT_EQ(MosaicCellFromSlider(r.value), r.cell) << "slider " << r.value;
  EXPECT_EQ(kInitialMosaicCell, 18);
}

// AddPoint treats the point as the top-left of a d x d box, so 14 at (10, 10) bounds 10 to 24. The
// box corner lies outside the round disc, and the right and bottom limits are exclusive.
TEST(MosaicRegion, DiscIsCentredHalfASideFromThePoint) {
  MosaicRegion r;
  r.AddPoint({10, 10}, 14);
  EXPECT_EQ(r.Bounds(), (Rect{10, 10, 24, 24}));
  struct Row {
    const char* name;
    Point p;
    bool in;
  } rows[] = {
      {"centre", {16, 16}, true},
      {"corner of the box", {10, 10}, false},
      {"right edge inside", {23, 16}, true},
      {"left edge inside", {10, 16}, true},
      {"just outside", {24, 16}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Painted(r, row.p.x, row.p.y), row.in);
  }
}

// Successive points are joined by a band as wide as the disc. From (0,0) to (100,0) with 14, rows
// 0 to 13 are painted at x 50 and row 14 is not.
TEST(MosaicRegion, BandsJoinSuccessiveDiscs) {
  MosaicRegion across;
  across.AddPoint({0, 0}, 14);
  across.AddPoint({100, 0}, 14);
  EXPECT_TRUE(Painted(across, 50, 7)) << "between the discs";
  EXPECT_TRUE(Painted(across, 50, 0));
  EXPECT_TRUE(Painted(across, 50, 13));
  EXPECT_FALSE(Painted(across, 50, 14));

  MosaicRegion down;
  down.AddPoint({0, 0}, 10);
  down.AddPoint({0, 80}, 10);
  EXPECT_TRUE(Painted(down, 5, 40));
  EXPECT_FALSE(Painted(down, 10, 40));

  MosaicRegion diagonal;
  diagonal.AddPoint({0, 0}, 10);
  diagonal.AddPoint({40, 40}, 10);
  EXPECT_TRUE(Painted(diagonal, 25, 25)) << "on the line through the centres";
  EXPECT_FALSE(Painted(diagonal, 40, 5));

  // A single point gets no band, and a diameter of 0 adds nothing, leaving the region empty.
  MosaicRegion single;
  single.AddPoint({0, 0}, 10);
  EXPECT_FALSE(Painted(single, 50, 5)) << "one point has no band";
  MosaicRegion none;
  none.AddPoint({0, 0}, 0);
  EXPECT_TRUE(none.Empty());
}

// The cell origin rounds each coordinate down to a multiple of c. R is 200 / 7 = 28 taken seven
// times, which gives 196 or 0xC4, so a source red of 200 comes back 4 lower.
TEST(MosaicCells, SevenSamplesEachDividedBeforeSumming) {
  Picture pic(64, 64);
  const ConstPixelView src(pic.View());
  // Cell (10,10), c = 10: samples at x 10,20,10,20,15,15,10 and y 10,10,20,20,15,10,15.
  // B = 30/7+60/7+30/7+60/7+45/7+45/7+30/7 = 4+8+4+8+6+6+4 = 40 (not 300/7 = 42).
  EXPECT_EQ(MosaicCellColor(src, 10, 10, 10), 0xFFC42828u);
  // (13, 17) rounds down to the same origin, (10, 10), with c = 10.
  EXPECT_EQ(MosaicCellColor(src, 13, 17, 10), 0xFFC42828u) << "any point of the cell aligns to it";
  // At the right edge the samples at x = 65 and 70 come from column 63.
  // B = 25+27+25+27+27+27+25 = 183, G = 0+0+4+4+2+0+2 = 12.
  EXPECT_EQ(MosaicCellColor(src, 60, 0, 10), 0xFFC40CB7u);
}

// A padded picture checks that painting follows the stride. Only pixels in the region's cached
// mask may change, and B, G and R are compared.
TEST(MosaicPaint, OnlyTheRegionChanges) {
  Picture pic(64, 64, 8);
  const Picture original = pic;
  MosaicRegion r;
  r.AddPoint({10, 10}, 14);
  Picture out = pic;
  ASSERT_TRUE(PaintMosaic(ConstPixelView(pic.View()), out.View(), r, 10, Rect{0, 0, 64, 64}));
  // CachedMask gives one byte per pixel of the rectangle, row by row, nonzero where painted. The
  // index y * 64 + x works because this rectangle is 64 wide.
  const std::vector<std::uint8_t> painted = r.CachedMask(Rect{0, 0, 64, 64});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* o = original.bytes.data() + y * original.stride + x * 4;
      const std::uint8_t* n = out.At(x, y);
      if (!painted[static_cast<std::size_t>(y) * 64 + x]) {
        ASSERT_TRUE(o[0] == n[0] && o[1] == n[1] && o[2] == n[2]) << x << "," << y << " outside changed";
      }
    }
  // (16,16) lies in cell (10,10): R 196, G 40, B 40 veiled with white at 0x32.
  EXPECT_EQ(out.At(16, 16)[2], 208);
  EXPECT_EQ(out.At(16, 16)[1], 82);
  EXPECT_EQ(out.At(16, 16)[0], 82);
  // (21,16) lies in cell (20,10).
  EXPECT_EQ(out.At(21, 16)[0], VeilChannel(MosaicCellColor(ConstPixelView(original.bytes.data(), 64, 64, original.stride), 20, 10, 10) & 0xFF));
  // The stride padding is never touched.
  for (int y = 0; y < 64; ++y)
    for (int i = 0; i < 8; ++i) ASSERT_EQ(out.bytes[y * out.stride + 256 + i], 0xEE);
}

// Painting a buffer onto itself must equal painting into a copy. Cells must therefore sample the
// original pixels, not ones an earlier cell has already painted.
TEST(MosaicPaint, SameBufferReadsBeforeWriting) {
  Picture a(64, 64);
  Picture b = a;
  MosaicRegion r;
  for (int i = 0; i < 5; ++i) r.AddPoint({5 + 8 * i, 20 + 3 * i}, 14);
  ASSERT_TRUE(PaintMosaic(ConstPixelView(a.View()), b.View(), r, 5, Rect{0, 0, 64, 64}));
  ASSERT_TRUE(PaintMosaic(ConstPixelView(a.View()), a.View(), r, 5, Rect{0, 0, 64, 64}));
  EXPECT_EQ(a.bytes, b.bytes);
}

// Repainting after every point, as the live preview does, must match one paint of the whole
// stroke. The source stays the untouched pic, so overlapping repaints write the same colours.
TEST(MosaicPaint, AGrowingStrokePaintsLikeAFinishedOne) {
  Picture pic(64, 64);
  const ConstPixelView src(pic.View());
  MosaicRegion growing, finished;
  Picture a = pic, b = pic;
  const Point stroke[] = {{5, 5}, {12, 9}, {20, 20}, {30, 22}};
  for (const Point& p : stroke) {
    growing.AddPoint(p, 14);
    ASSERT_TRUE(PaintMosaic(src, a.View(), growing, 6, Rect{0, 0, 40, 40}));  // the preview on each move
    finished.AddPoint(p, 14);
  }
  ASSERT_TRUE(PaintMosaic(src, b.View(), finished, 6, Rect{0, 0, 40, 40}));
  EXPECT_EQ(a.bytes, b.bytes);
  // The mask cached while the stroke grew must also match the one built from the finished stroke.
  EXPECT_EQ(growing.CachedMask(Rect{0, 0, 40, 40}), finished.CachedMask(Rect{0, 0, 40, 40}));
}

// Discs of 30 at (-10, -10) and (30, 20) run past the picture's top-left and bottom-right.
// Painting must stay inside the picture and inside the clip, which covers only x below 20.
TEST(MosaicPaint, ClipAndBufferEdges) {
  Picture pic(40, 30);
  const Picture original = pic;
  MosaicRegion r;
  r.AddPoint({-10, -10}, 30);  // mostly off the picture
  r.AddPoint({30, 20}, 30);    // past the right and bottom
  ASSERT_TRUE(PaintMosaic(ConstPixelView(original.bytes.data(), 40, 30, original.stride), pic.View(), r, 7,
                          Rect{0, 0, 20, 30}));
  bool changedLeft = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Only the blue byte is compared; a change there is enough to show a pixel was painted.
      const bool changed = pic.bytes[y * pic.stride + x * 4] != original.bytes[y * original.stride + x * 4];
      if (x >= 20) {
        ASSERT_FALSE(changed) << x << "," << y << " is outside the clip";
      }
      changedLeft = changedLeft || changed;
    }
  // Without this check, a paint that did nothing would also pass the clip test.
  EXPECT_TRUE(changedLeft);
}

// PaintMosaic returns false for a cell size of 0, a stride shorter than a row of 8 x 4 bytes, or
// an empty source view, and leaves the destination as it was. An empty region is valid input: it
// returns true and paints nothing.
TEST(MosaicPaint, RefusesBadInput) {
  Picture pic(8, 8);
  const Picture original = pic;
  MosaicRegion r;
  r.AddPoint({0, 0}, 7);
  EXPECT_FALSE(PaintMosaic(ConstPixelView(original.bytes.data(), 8, 8, original.stride), pic.View(), r, 0,
                           Rect{0, 0, 8, 8}));
  EXPECT_FALSE(PaintMosaic(ConstPixelView(original.bytes.data(), 8, 8, 16), pic.View(), r, 5, Rect{0, 0, 8, 8}))
      << "a stride shorter than a row";
  EXPECT_FALSE(PaintMosaic(ConstPixelView(), pic.View(), r, 5, Rect{0, 0, 8, 8}));
  EXPECT_EQ(pic.bytes, original.bytes);
  EXPECT_TRUE(PaintMosaic(ConstPixelView(original.bytes.data(), 8, 8, original.stride), pic.View(), MosaicRegion(),
                          5, Rect{0, 0, 8, 8}))
      << "an empty region paints nothing";
  EXPECT_EQ(pic.bytes, original.bytes);
}

}  // namespace
}  // namespace zc::core
