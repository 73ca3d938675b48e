/*
 * Tests the attribute parsers for rectangles, sizes, colours, bools, ints, alignment, anchors,
 * image descriptors and attribute lists, along with value scaling. Each test checks the forms that
 * are accepted and what is rejected, and where a case says so, that a rejected input leaves the
 * output untouched.
 */
#include <gtest/gtest.h>

#include <climits>

#include "skinkit/core/attr.h"

using namespace skinkit::core;

TEST(AttrParse, Rectangles) {
  struct Case {
    const char* text;
    bool ok;
    Rect want;
  } cases[] = {
      {"84,32,148,95", true, {84, 32, 148, 95}},
      {" 0, 0 ,0,-1 ", true, {0, 0, 0, -1}},
      {"+1,2,3,4", true, {1, 2, 3, 4}},
      {"1,2,3", false, {}},
      {"1,2,3,4,5", false, {}},
      {"1,,3,4", false, {}},
      {"a,b,c,d", false, {}},
      {"", false, {}},
      {"1.5,2,3,4", false, {}},
      {"1,2,3,+-4", false, {}},  // two signs are no number
  };
  for (const Case& c : cases) {
    // The 7s are a marker that shows whether a failed parse wrote to the output.
    Rect r{7, 7, 7, 7};
    EXPECT_EQ(ParseRect(c.text, r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r, c.want) << c.text;
    } else {
      EXPECT_EQ(r, (Rect{7, 7, 7, 7})) << "failed parse must not touch output: " << c.text;
    }
  }
  Size s;
  EXPECT_TRUE(ParseSize("400,515", s));
  EXPECT_EQ(s, (Size{400, 515}));
  EXPECT_FALSE(ParseSize("400", s));
}

TEST(AttrParse, Colours) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t want;
  } cases[] = {
      {"#FF00BB5D", true, 0xFF00BB5Du}, {"#7D7D7D", true, 0xFF7D7D7Du},   {"0x7f000000", true, 0x7F000000u},
      {"00FFFFFF", true, 0x00FFFFFFu},  {"#ffabab", true, 0xFFFFABABu},   {"#FFF", false, 0},
      {"#GG000000", false, 0},          {"#FF00BB5D00", false, 0},        {"", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 1 but is checked only after a successful parse.
    uint32_t v = 1;
    EXPECT_EQ(ParseColor(c.text, v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.want) << c.text;
  }
}

TEST(AttrParse, BoolsIntsAlign) {
  bool b = false;
  EXPECT_TRUE(ParseBool("TRUE", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ParseBool("0", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(ParseBool("yes", b));
  int i = 0;
  EXPECT_TRUE(ParseInt("-12", i));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(ParseInt("12px", i));
  // A value outside the int range is rejected rather than wrapped.
  EXPECT_FALSE(ParseInt("99999999999", i));

  // The bool picks the axis: "center" with true sets the vertical centre and keeps the horizontal
  // bit, so each call changes only one axis.
  unsigned f = kAlignCenter | kAlignVCenter;
  EXPECT_TRUE(ApplyAlign("right", false, f));
  EXPECT_EQ(f, unsigned(kAlignRight | kAlignVCenter));
  EXPECT_TRUE(ApplyAlign("bottom", true, f));
  EXPECT_EQ(f, unsigned(kAlignRight | kAlignBottom));
  EXPECT_TRUE(ApplyAlign("center", true, f));
  EXPECT_EQ(f, unsigned(kAlignRight | kAlignVCenter));
  EXPECT_FALSE(ApplyAlign("middle", false, f));
}

TEST(AttrParse, Anchors) {
  struct Case {
    const char* text;
    bool ok;
    double l, t, r, b;
  } cases[] = {
      {"0.5,0.5,0.5,0.5", true, 0.5, 0.5, 0.5, 0.5},
      {"1, 0, 1 ,0", true, 1, 0, 1, 0},
      {"0.5,0.5,0.5", false, 0, 0, 0, 0},
      {"1.5,0,0,0", false, 0, 0, 0, 0},
      {"-0.1,0,0,0", false, 0, 0, 0, 0},
      {"a,0,0,0", false, 0, 0, 0, 0},
      {"true", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Anchors a;
    // ASSERT ends the test on a mismatch, so the field checks never read an Anchors the parser
    // left unfilled.
    ASSERT_EQ(ParseAnchors(c.text, a), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(a.left, c.l) << c.text;
    EXPECT_DOUBLE_EQ(a.top, c.t) << c.text;
    EXPECT_DOUBLE_EQ(a.right, c.r) << c.text;
    EXPECT_DOUBLE_EQ(a.bottom, c.b) << c.text;
  }
}

TEST(AttrParse, Scaling) {
  EXPECT_EQ(ScaleValue(13, 100), 13);
  EXPECT_EQ(ScaleValue(13, 200), 26);
  // 13 × 150 / 100 is 19.5, which rounds to 20; -3 gives -4.5, which rounds away from zero to -5.
  EXPECT_EQ(ScaleValue(13, 150), 20);  // 19.5 rounds up
  EXPECT_EQ(ScaleValue(-3, 150), -5);  // symmetric rounding
  EXPECT_EQ(ScaleRect(Rect{0, 0, 0, -1}, 200), (Rect{0, 0, 0, -2}));
  // Scaled layout values never wrap around: they stop at the int range.
  EXPECT_EQ(ScaleValue(2000000000, 200), INT_MAX);
  EXPECT_EQ(ScaleValue(INT_MIN, 200), INT_MIN);
}

TEST(AttrParse, ImageDescriptors) {
  struct Case {
    const char* text;
    bool ok;
    const char* file;
    bool hasDest;
    Rect dest;
    bool hasSource;
    Rect source;
    Rect corner;
    int fade;
  } cases[] = {
      {"bg.png", true, "bg.png", false, {}, false, {}, {}, 255},
      {"  img/mask_normal.png ", true, "img/mask_normal.png", false, {}, false, {}, {}, 255},
      {"file='icon_fixed.png' dest='2,2,16,16'", true, "icon_fixed.png", true, {2, 2, 16, 16}, false, {}, {}, 255},
      {"file='a.png' source='0,0,10,10' corner='2,3,4,5' fade='128'", true, "a.png", false, {}, true,
       {0, 0, 10, 10}, {2, 3, 4, 5}, 128},
      {"res=\"b.png\" dest=\"1,1,2,2\"", true, "b.png", true, {1, 1, 2, 2}, false, {}, {}, 255},
      {"file='a.png' dest='1,2'", false, "", false, {}, false, {}, {}, 255},
      {"file='a.png' fade='300'", false, "", false, {}, false, {}, {}, 255},
      {"file='a.png", false, "", false, {}, false, {}, {}, 255},
      {"dest='1,1,2,2'", false, "", false, {}, false, {}, {}, 255},
      {"", false, "", false, {}, false, {}, {}, 255},
  };
  for (const Case& c : cases) {
    ImageDesc d;
    ASSERT_EQ(ParseImageDesc(c.text, d), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(d.file, c.file) << c.text;
    EXPECT_EQ(d.hasDest, c.hasDest) << c.text;
    EXPECT_EQ(d.dest, c.dest) << c.text;
    EXPECT_EQ(d.hasSource, c.hasSource) << c.text;
    EXPECT_EQ(d.source, c.source) << c.text;
    EXPECT_EQ(d.corner, c.corner) << c.text;
    EXPECT_EQ(d.fade, c.fade) << c.text;
  }
}

TEST(AttrParse, AttributeLists) {
  AttrList l;
  // Values may use single or double quotes, and quotes of the other kind inside them are kept raw.
  ASSERT_TRUE(ParseAttributeList(
      "textpadding=\"24,0,0,0\" align=\"left\"  normalimage='file=\"x.png\"' endellipsis=\"true\"", l));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].first, "textpadding");
  EXPECT_EQ(l[0].second, "24,0,0,0");
  EXPECT_EQ(l[2].second, "file=\"x.png\"");
  EXPECT_EQ(l[3].first, "endellipsis");
  // A blank list succeeds and leaves the output empty.
  ASSERT_TRUE(ParseAttributeList("   ", l));
  EXPECT_TRUE(l.empty());
  AttrList keep{{"a", "b"}};
  // Unquoted values, open quotes and missing names all fail, and none of them changes the list it
  // was given.
  EXPECT_FALSE(ParseAttributeList("a=b", keep));
  EXPECT_FALSE(ParseAttributeList("a=\"b", keep));
  EXPECT_FALSE(ParseAttributeList("=\"b\"", keep));
  EXPECT_EQ(keep.size(), 1u) << "a failed parse leaves the output alone";
}
