/*
 * Checks LayoutChildren against a table of containers, items and expected rectangles with content
 * sizes, then LayoutTree on a small nested window, then that absurd numbers still give ordered
 * rectangles. Fixed and Float build the two basic kinds of item: one that wants a size, and one
 * that sits at a float position. Each table case runs through LayoutChildren on its own and
 * compares every rectangle and the content size. The tree test keeps the pointers that Add returns
 * and reads each node's rect after LayoutTree has run.
 */
#include <gtest/gtest.h>

#include <climits>

#include "skinkit/core/layout.h"

using namespace skinkit::core;

namespace {
// A zero in either axis of want leaves that axis to stretch, as the "fixed then stretch" case
// shows with Fixed(0, 125) filling the width.
LayoutItem Fixed(int w, int h) {
  LayoutItem i;
  i.want = Size{w, h};
  return i;
}
// The float position is relative to the container's top-left, not absolute.
LayoutItem Float(Rect r) {
  LayoutItem i;
  i.floating = true;
  i.floatPos = r;
  return i;
}
}  // namespace

TEST(Layout, ChildrenTable) {
  struct Case {
    const char* name;
    Rect rc;
    LayoutParams params;
    std::vector<LayoutItem> items;
    std::vector<Rect> want;
    Size content;
  };
  LayoutItem hidden = Fixed(10, 10);
  hidden.visible = false;
  // Padding {5, 3, 7, 2} in a 100x100 column gives left 5, right 100 - 7 = 93, top 3 and bottom 3
  // + 20 = 23. The content height is 20 + 3 + 2 = 25.
  LayoutItem padded = Fixed(0, 20);
  padded.padding = Rect{5, 3, 7, 2};
  // The item keeps the float position's left and top, but its want of 16x16 replaces the
  // position's 58x16 size, giving {300, 122, 316, 138}.
  LayoutItem sizedFloat = Float(Rect{300, 122, 358, 138});
  sizedFloat.want = Size{16, 16};
  // With anchors at 0.5, the offsets are taken from the centre of the 400x300 container, at (300,
  // 150). That turns -75..75 into 225..375 and 75..225.
  LayoutItem centred = Float(Rect{-75, -75, 75, 75});
  centred.anchored = true;
  centred.anchors = Anchors{0.5, 0.5, 0.5, 0.5};
  // With anchors {1, 0, 1, 0}, x is measured from the right edge at 500, giving 480..496, while y
  // stays relative to the top.
  LayoutItem pinned = Float(Rect{-20, 10, -4, 26});  // 16 px from the right edge
  pinned.anchored = true;
  pinned.anchors = Anchors{1, 0, 1, 0};
  LayoutItem minned;
  minned.minH = 70;
  LayoutItem maxed;
  maxed.maxH = 10;
  LayoutParams vert;
  LayoutParams horz;
  horz.kind = LayoutKind::Horizontal;
  LayoutParams insetVert;
  // The inner area is 10..90 by 5..95. The rows sit at 5..25 and, after a gap of 4, at 29..49. The
  // content is the inner width 80 by a height of 20 + 4 + 20 = 44.
  insetVert.inset = Rect{10, 5, 10, 5};
  insetVert.childPadding = 4;
  LayoutParams tab;
  tab.kind = LayoutKind::Tab;
  tab.selected = 1;
  // Only item 1 is laid out, filling the inset area: 200 - 29 = 171 and 100 - 2 = 98. The content
  // is 157x97.
  tab.inset = Rect{14, 1, 29, 2};
  LayoutParams scrolled;
  scrolled.scrollV = true;
  // A vertical scroll of 15 shifts every row up by 15, and the content keeps the full 70 rows.
  scrolled.scroll = Size{0, 15};
  LayoutParams overlay;
  overlay.kind = LayoutKind::Overlay;

  // With three stretchers in 100 px, each gets 100 / 3 = 33 and the last takes the remaining 34.
  // In "horizontal", want.cy 0 fills the height while Fixed(20, 10) keeps a height of 10. In
  // "overfull", the fixed 40 runs past the 30 px container and the stretch item collapses to
  // 40..40.
  std::vector<Case> cases = {
      {"fixed then stretch", {0, 0, 400, 515}, vert, {Fixed(0, 125), LayoutItem{}},
       {{0, 0, 400, 125}, {0, 125, 400, 515}}, {400, 515}},
      {"stretchers share, remainder to last", {0, 0, 100, 100}, vert, {LayoutItem{}, LayoutItem{}, LayoutItem{}},
       {{0, 0, 100, 33}, {0, 33, 100, 66}, {0, 66, 100, 100}}, {100, 100}},
      {"hidden takes no room", {0, 0, 100, 100}, vert, {hidden, LayoutItem{}}, {{}, {0, 0, 100, 100}},
       {100, 100}},
      {"padding shifts and shrinks", {0, 0, 100, 100}, vert, {padded}, {{5, 3, 93, 23}}, {100, 25}},
      {"inset and child padding", {0, 0, 100, 100}, insetVert, {Fixed(0, 20), Fixed(30, 20)},
       {{10, 5, 90, 25}, {10, 29, 40, 49}}, {80, 44}},
      {"min height wins over share", {0, 0, 10, 100}, vert, {minned, LayoutItem{}},
       {{0, 0, 10, 70}, {0, 70, 10, 100}}, {10, 100}},
      {"max height caps share", {0, 0, 10, 100}, vert, {maxed, LayoutItem{}},
       {{0, 0, 10, 10}, {0, 10, 10, 100}}, {10, 100}},
      {"horizontal", {10, 10, 110, 40}, horz, {Fixed(30, 0), LayoutItem{}, Fixed(20, 10)},
       {{10, 10, 40, 40}, {40, 10, 90, 40}, {90, 10, 110, 20}}, {100, 30}},
      {"float is relative to the container", {100, 50, 500, 565}, vert,
       {Float(Rect{364, 20, 380, 36}), Fixed(0, 65)}, {{464, 70, 480, 86}, {100, 50, 500, 115}}, {400, 65}},
      {"fixed size wins over the float position's size", {0, 0, 400, 515}, vert, {sizedFloat},
       {{300, 122, 316, 138}}, {0, 0}},
      {"anchored floats follow the parent's size", {100, 0, 500, 300}, vert, {centred, pinned},
       {{225, 75, 375, 225}, {480, 10, 496, 26}}, {0, 0}},
      {"tab shows only the selected", {0, 0, 200, 100}, tab, {LayoutItem{}, LayoutItem{}},
       {{}, {14, 1, 171, 98}}, {157, 97}},
      {"scrolled list moves rows up", {0, 0, 100, 50}, scrolled, {Fixed(0, 35), Fixed(0, 35)},
       {{0, -15, 100, 20}, {0, 20, 100, 55}}, {100, 70}},
      {"overlay stacks at top-left", {0, 0, 50, 50}, overlay, {Fixed(10, 10), LayoutItem{}},
       {{0, 0, 10, 10}, {0, 0, 50, 50}}, {50, 50}},
      {"overfull fixed items overflow, stretch gets 0", {0, 0, 10, 30}, vert, {Fixed(0, 40), LayoutItem{}},
       {{0, 0, 10, 40}, {0, 40, 10, 40}}, {10, 40}},
  };
  for (const Case& c : cases) {
    // Each case is independent, so a failure message names the case and the index of the item.
    LayoutResult r = LayoutChildren(c.rc, c.params, c.items);
    ASSERT_EQ(r.rects.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) {
      const Rect& g = r.rects[i];
      const Rect& w = c.want[i];
      EXPECT_EQ(g, w) << c.name << " item " << i << ": got " << g.left << "," << g.top << "," << g.right << ","
                      << g.bottom;
    }
    EXPECT_EQ(r.content, c.content) << c.name << ": content " << r.content.cx << "x" << r.content.cy;
  }
}

TEST(Layout, TreeOfWindow) {
  // A window like the repair tool: a vertical root with a label row, a float
  // button, and a horizontal bar whose children split the width.
  LayoutNode root;
  root.params.kind = LayoutKind::Vertical;
  auto title = std::make_unique<LayoutNode>();
  title->item.want = Size{0, 125};
  // Add takes ownership and returns a pointer to the node it stored, which stays valid for reading
  // rect after LayoutTree.
  LayoutNode* t = root.Add(std::move(title));
  auto close = std::make_unique<LayoutNode>();
  close->item.floating = true;
  close->item.floatPos = Rect{364, 20, 380, 36};
  LayoutNode* c = root.Add(std::move(close));
  auto bar = std::make_unique<LayoutNode>();
  bar->params.kind = LayoutKind::Horizontal;
  // The bar's inner width is 400 - 10 - 10 = 380. b2 wants 100, so it takes 290..390 and the
  // stretching b1 gets 10..290.
  bar->params.inset = Rect{10, 0, 10, 0};
  bar->item.want = Size{0, 40};
  LayoutNode* b = root.Add(std::move(bar));
  LayoutNode* b1 = b->Add(std::make_unique<LayoutNode>());
  LayoutNode* b2 = b->Add(std::make_unique<LayoutNode>());
  b2->item.want = Size{100, 0};
  LayoutTree(root, Rect{0, 0, 400, 515});
  EXPECT_EQ(t->rect, (Rect{0, 0, 400, 125}));
  // The root sits at the origin, so the float position comes back unchanged.
  EXPECT_EQ(c->rect, (Rect{364, 20, 380, 36}));
  EXPECT_EQ(b->rect, (Rect{0, 125, 400, 165}));
  EXPECT_EQ(b1->rect, (Rect{10, 125, 290, 165}));
  EXPECT_EQ(b2->rect, (Rect{290, 125, 390, 165}));
}

// Layout numbers come from skin files: absurd ones (typos, hostile skins)
// must still give ordered rectangles that do not overlap in flow order
// (unless a negative padding asks for it) and a content size that does not
// wrap around.
TEST(Layout, AbsurdNumbersStayOrdered) {
  // kHuge is chosen so that adding two of them overflows int, which exercises the engine's
  // overflow handling.
  const int kHuge = 2000000000;
  LayoutItem huge = Fixed(kHuge, kHuge);
  huge.maxW = huge.maxH = INT_MAX;  // maxwidth/maxheight are layout attributes too
  LayoutItem negative = Fixed(-50, -50);
  LayoutItem badPadding;
  badPadding.padding = Rect{INT_MIN, -kHuge, kHuge, INT_MAX};
  LayoutItem crossedLimits;
  crossedLimits.minH = kHuge;
  crossedLimits.maxH = -5;
  crossedLimits.minW = 100;
  crossedLimits.maxW = 10;
  LayoutItem farFloat = Float(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  LayoutParams hugeGaps;
  hugeGaps.childPadding = kHuge;
  hugeGaps.inset = Rect{-kHuge, kHuge, INT_MIN, INT_MAX};
  LayoutParams horz;
  horz.kind = LayoutKind::Horizontal;
  horz.scroll = Size{INT_MIN, INT_MAX};
  horz.scrollH = true;
  struct Case {
    const char* name;
    LayoutParams params;
    std::vector<LayoutItem> items;
  } cases[] = {
      {"two huge fixed rows", LayoutParams{}, {huge, huge, LayoutItem{}}},
      {"many huge rows", LayoutParams{}, std::vector<LayoutItem>(5000, huge)},
      {"negative sizes stretch", LayoutParams{}, {negative, negative}},
      {"huge child padding and inset", hugeGaps, {huge, badPadding, LayoutItem{}}},
      {"padding at the int limits", LayoutParams{}, {badPadding, badPadding}},
      {"min above max", LayoutParams{}, {crossedLimits, LayoutItem{}}},
      {"float at the int limits", LayoutParams{}, {farFloat, huge}},
      {"horizontal scrolled to the limits", horz, {huge, huge, badPadding}},
  };
  for (const Case& c : cases) {
    LayoutResult r = LayoutChildren(Rect{0, 0, 400, 300}, c.params, c.items);
    ASSERT_EQ(r.rects.size(), c.items.size()) << c.name;
    bool vert = c.params.kind == LayoutKind::Vertical;
    // Edges are widened to long long so that comparing them cannot itself overflow.
    long long lastEnd = LLONG_MIN;
    for (size_t i = 0; i < r.rects.size(); ++i) {
      const Rect& g = r.rects[i];
      EXPECT_LE(g.left, g.right) << c.name << " item " << i;
      EXPECT_LE(g.top, g.bottom) << c.name << " item " << i;
      if (c.items[i].floating) continue;
      // A negative leading padding overlaps the previous item on purpose.
      const Rect& pad = c.items[i].padding;
      // A negative leading padding may legitimately pull an item over the previous one, so the
      // ordering check starts afresh at that item.
      if ((vert ? pad.top : pad.left) < 0) lastEnd = LLONG_MIN;
      long long start = vert ? g.top : g.left, end = vert ? g.bottom : g.right;
      EXPECT_GE(start, lastEnd) << c.name << " item " << i << " starts before the previous one ends";
      lastEnd = end;
    }
    EXPECT_GE(r.content.cx, 0) << c.name;
    EXPECT_GE(r.content.cy, 0) << c.name;
  }
}
