// The shadow picture: sampled pixels for the repair window's settings, and
// the whole picture against a plain stamp-every-centre drawing of the same
// outline for several shapes and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/shadow_image.h"
#include "tests/shadow_picture.h"

using namespace fixbrowser;

namespace {

ShadowSettings RepairToolSettings() {
  ShadowSettings s;  // darkness 150, black
  s.size = 8;
  s.sharpness = 20;
  s.xOffset = 0;
  s.yOffset = 0;
  return s;
}

struct Sample {
  const char* what;
  int x, y;
  std::uint32_t pixel;
};

void CheckSamples(const ShadowImage& img, const std::vector<Sample>& samples) {
  for (const Sample& s : samples) {
    ASSERT_TRUE(s.x >= 0 && s.x < img.width && s.y >= 0 && s.y < img.height) << s.what;
    EXPECT_EQ(img.at(s.x, s.y), s.pixel) << s.what << " at " << s.x << "," << s.y << std::hex
                                         << " got 0x" << img.at(s.x, s.y);
  }
}

constexpr std::uint32_t A(unsigned alpha) { return alpha << 24; }

// Stamps the kernel at every outline centre, one centre at a time: the
// slow, obvious drawing the stroke-based one must match exactly.
std::vector<std::uint32_t> Reference(int w, int h, const std::vector<Span>& spans, const ShadowSettings& s) {
  const int z = s.size, sw = w + 2 * z, sh = h + 2 * z;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(sw) * sh, 0);
  const int n = std::max(h, h + 2 * z) + 2;
  std::vector<Span> an(n, Span{w, 0});
  for (int y = 0; y < h; ++y) an[y + (z > 0 ? z : 0) + 1] = Span{spans[y].start + z, spans[y].end + z};
  for (int p = 0; p < s.sharpness - z; ++p) {
    std::vector<Span> nx = an;
    for (int i = 1; i < n - 1; ++i)
      nx[i] = Span{std::max({an[i - 1].start, an[i].start, an[i + 1].start}) + 1,
                   std::min({an[i - 1].end, an[i].end, an[i + 1].end}) - 1};
    an = nx;
  }
  const int R = std::max<int>(z, s.sharpness), C = std::max(z - s.sharpness, 0);
  auto stamp = [&](int cx, int cy) {
    for (int dy = -R; dy <= R; ++dy)
      for (int dx = -R; dx <= R; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= sw || y >= sh) continue;
        const double d = std::sqrt(double(dx * dx + dy * dy));
        unsigned a = d < C ? s.darkness : d <= R ? unsigned((1.0 - (d - C) / (s.sharpness + 1)) * s.darkness) : 0;
        std::uint32_t& dst = px[std::size_t(y) * sw + x];
        dst = std::max(dst, PremultipliedPixel(s.color, a));
      }
  };
  const int top = z < 0 ? -z : 0;  // a smaller-than-window shadow starts this far down
  for (int i = R; i <= sh - R - 1; ++i) {
    const Span c = an[i + 1 + top], up = an[i + top], dn = an[i + 2 + top];
    if (c.empty()) continue;
    int x = c.start;
    const int stop = std::min(std::max(up.start, dn.start) + 1, c.end);
    for (; x < stop; ++x) stamp(x, i);
    for (x = std::max(x, std::min(up.end, dn.end) - 1); x < c.end; ++x) stamp(x, i);
  }
  const std::uint32_t core = PremultipliedPixel(s.color, s.darkness);
  auto fill = [&](int y, int a, int b, std::uint32_t v) {
    for (int x = std::max(a, 0); x < std::min(b, sw); ++x) px[std::size_t(y) * sw + x] = v;
  };
  for (int i = std::min(R, std::max(z - s.yOffset, 0)); i < std::max(sh - R, std::min(h + z - s.yOffset, sh)); ++i) {
    const Span c = an[i + 1 + top];
    const int py = i - z + s.yOffset;
    if (py < 0 || py >= h) {
      fill(i, c.start, c.end, core);
      continue;
    }
    fill(i, c.start, std::min(spans[py].start + z - s.xOffset, c.end), core);
    fill(i, std::max(spans[py].end + z - s.xOffset, c.start), c.end, core);
    fill(i, spans[py].start + z - s.xOffset, spans[py].end + z - s.xOffset, 0);
  }
  return px;
}

// A window with rounded corners of radius r, as a skin might clip it.
std::vector<Span> Rounded(int w, int h, int r) {
  std::vector<IntRect> rects;
  for (int y = 0; y < h; ++y) {
    const int dy = y < r ? r - y : (y >= h - r ? y - (h - r - 1) : 0);
    const int inset = dy ? r - int(std::sqrt(double(r * r - dy * dy))) : 0;
    rects.push_back(IntRect{inset, y, w - inset, y + 1});
  }
  return SpansFromRects(w, h, rects);
}

}  // namespace

TEST(ShadowImage, RepairWindowSamples) {
  const ShadowImage img = MakeShadowImage(400, 515, FullSpans(400, 515), RepairToolSettings());
  ASSERT_EQ(img.width, 416);
  ASSERT_EQ(img.height, 531);
  // The soft edge runs from the eroded outline 12 pixels inside the window
  // out to 20 pixels from it: 7 at the shadow's rim, rising towards the window.
  CheckSamples(img, {
      {"left rim", 0, 265, A(7)},        {"left, 16 from outline", 4, 265, A(35)},
      {"left, next to window", 7, 265, A(57)},
      {"under window, left edge", 8, 265, 0}, {"under window, centre", 208, 265, 0},
      {"under window, outline", 20, 265, 0},  {"under window, right edge", 407, 265, 0},
      {"right, next to window", 408, 265, A(57)}, {"right rim", 415, 265, A(7)},
      {"top rim", 208, 0, A(7)},          {"top, next to window", 208, 7, A(57)},
      {"bottom, next to window", 208, 523, A(57)}, {"bottom rim", 208, 530, A(7)},
      {"corner beyond reach", 0, 0, 0},   {"corner, 3 in", 3, 3, 0},
      {"corner, 7 in", 7, 7, A(18)},      {"near corner", 5, 10, A(21)},
      {"far bottom-right corner", 415, 530, 0},
  });
  // Nothing at all under the window.
  for (int y = 8; y < 523; ++y)
    for (int x = 8; x < 408; ++x)
      ASSERT_EQ(img.at(x, y), 0u) << x << "," << y;
}

TEST(ShadowImage, OutlineAtFullDarknessWhenExposed) {
  // Shifted far to the right and down, the eroded outline comes out from
  // under the window: full darkness there, the core filled, then the fade.
  ShadowSettings s = RepairToolSettings();
  s.xOffset = 40;
  s.yOffset = 40;
  const ShadowImage img = MakeShadowImage(400, 515, FullSpans(400, 515), s);
  CheckSamples(img, {
      {"outline, right", 395, 300, A(150)},  {"core between window and outline", 380, 300, A(150)},
      {"under window", 367, 300, 0},         {"rim, right", 415, 300, A(7)},
      {"outline, bottom", 300, 510, A(150)}, {"rim, bottom", 300, 530, A(7)},
  });
}

TEST(ShadowImage, ColourIsPremultiplied) {
  ShadowSettings s = RepairToolSettings();
  s.color = 0x003264C8;  // red 200, green 100, blue 50
  const ShadowImage img = MakeShadowImage(400, 515, FullSpans(400, 515), s);
  // alpha 57: red 200*57/255 = 44, green 22, blue 11; BGRA word.
  CheckSamples(img, {{"left, next to window", 7, 265, (57u << 24) | (44u << 16) | (22u << 8) | 11u},
                     {"rim", 0, 265, (7u << 24) | (5u << 16) | (2u << 8) | 1u}});
}

TEST(ShadowImage, MatchesStampingEveryCentre) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<Span> spans;
    int size, sharp, ox, oy;
    std::uint32_t color;
  };
  std::vector<Span> notch = FullSpans(60, 50);
  for (int y = 10; y < 30; ++y) notch[y] = Span{20, 60};  // a bite out of the left side
  std::vector<Span> holeRow = FullSpans(50, 40);
  holeRow[20] = Span{50, 0};  // a row with nothing inside
  const Case cases[] = {
      {"repair window", 400, 515, FullSpans(400, 515), 8, 20, 0, 0, 0},
      {"default offsets", 120, 90, FullSpans(120, 90), 8, 20, 5, 5, 0x00336699},
      {"rounded corners", 150, 100, Rounded(150, 100, 12), 8, 20, 0, 0, 0},
      {"notched", 60, 50, notch, 6, 10, -3, 2, 0x00FFFFFF},
      {"size beyond sharpness", 80, 60, FullSpans(80, 60), 12, 5, 2, -4, 0},
      {"no size", 70, 70, Rounded(70, 70, 20), 0, 5, 5, 5, 0x000000FF},
      {"empty row", 50, 40, holeRow, 4, 8, 0, 0, 0},
      {"smaller than the window", 90, 70, Rounded(90, 70, 15), -5, 6, 14, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowSettings s;
    s.size = static_cast<std::int8_t>(c.size);
    s.sharpness = static_cast<std::uint8_t>(c.sharp);
    s.xOffset = static_cast<std::int8_t>(c.ox);
    s.yOffset = static_cast<std::int8_t>(c.oy);
    s.color = c.color;
    const ShadowImage img = MakeShadowImage(c.w, c.h, c.spans, s);
    const std::vector<std::uint32_t> want = Reference(c.w, c.h, c.spans, s);
    ASSERT_EQ(img.pixels.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(img.pixels[i], want[i]) << "pixel " << i % img.width << "," << i / img.width;
  }
}

TEST(ShadowImage, SquareWindowShadowIsSymmetricAboutTheDiagonal) {
  // Equal offsets on both axes: rows and columns must be drawn alike, also
  // for a shadow smaller than the window, where only the shifted-out part
  // shows.
  struct Case {
    const char* name;
    int size, sharp, offset;
  } cases[] = {
      {"repair window settings", 8, 20, 0}, {"default offsets", 8, 20, 5}, {"wide core", 12, 5, -4},
      {"smaller, sharp", -6, 4, 12},        {"smaller, soft", -3, 10, 20},
  };
  const int n = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowSettings s;
    s.size = static_cast<std::int8_t>(c.size);
    s.sharpness = static_cast<std::uint8_t>(c.sharp);
    s.xOffset = s.yOffset = static_cast<std::int8_t>(c.offset);
    const ShadowImage img = MakeShadowImage(n, n, FullSpans(n, n), s);
    ASSERT_EQ(img.width, n + 2 * c.size);
    ASSERT_EQ(img.height, img.width);
    bool anyShown = false;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        anyShown = anyShown || img.at(x, y) != 0;
        ASSERT_EQ(img.at(x, y), img.at(y, x)) << x << "," << y;
      }
    EXPECT_TRUE(anyShown);
  }
}

TEST(ShadowImage, SpansFromRegionRects) {
  // Two rectangles side by side on some rows, one on others, none on the last.
  const std::vector<Span> spans =
      SpansFromRects(10, 4, {{2, 0, 4, 2}, {6, 0, 9, 3}, {-5, 1, 1, 2}, {0, 3, 0, 4}});
  const Span want[] = {{2, 9}, {0, 9}, {6, 9}, {10, 0}};
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(spans[y].start, want[y].start) << y;
    EXPECT_EQ(spans[y].end, want[y].end) << y;
  }
}

TEST(ShadowImage, DegenerateSizesMakeNoPicture) {
  ShadowSettings s;
  s.size = -10;
  EXPECT_TRUE(MakeShadowImage(10, 10, FullSpans(10, 10), s).pixels.empty());
  EXPECT_TRUE(MakeShadowImage(0, 10, FullSpans(0, 10), ShadowSettings{}).pixels.empty());
  EXPECT_TRUE(MakeShadowImage(10, 10, FullSpans(10, 3), ShadowSettings{}).pixels.empty());
}
