// Where things go on the virtual screen: the magnifier beside the pointer or
// the selection, the toolbar below, above or inside the selection, the text
// box and its growth, the hovered window under the pointer (negative origins
// included), the dimmed areas around a selection and the arrow-key nudges.
#include <gtest/gtest.h>

#include <string>

#include "core/capture_state.h"
#include "core/hover_tree.h"
#include "core/magnifier.h"
#include "core/text_box.h"
#include "core/toolbar_model.h"

namespace zc::core {

// Declared so that EXPECT_EQ can print a Rect when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rect& r);

namespace {

const Size kScreen{1920, 1080};

// Builds a pointer-only input at scale s. The magnifier frame of 118 x 148 and the gap of 5 are
// both multiplied by s.
MagnifierInput Pointer(Point p, int s = 1, Size screen = kScreen) {
  MagnifierInput in;
  in.screen = screen;
  in.scale = s;
  in.frame = Size{118 * s, 148 * s};
  in.gap = 5 * s;
  in.pointer = p;
  return in;
}

// Puts the pointer one pixel inside the selection's top-left corner and marks a selection as
// present.
MagnifierInput WithSelection(Rect sel, Size screen = kScreen) {
  MagnifierInput in = Pointer({sel.left + 1, sel.top + 1}, 1, screen);
  in.hasSelection = true;
  in.selection = sel;
  return in;
}

// Without a selection the frame goes right of the pointer by the gap and below it by 25 plus the
// gap. At (100,100) that gives (105,130), and adding 118 x 148 gives (223,278).
TEST(Magnifier, FollowsThePointer) {
  const MagnifierLayout m = PlaceMagnifier(Pointer({100, 100}));
  EXPECT_EQ(m.frame, (Rect{105, 130, 223, 278}));
  // The 108 x 98 zoom area and the two 15-pixel text rows below it lie inset inside the frame.
  EXPECT_EQ(m.zoomDest, (Rect{110, 133, 218, 231}));
  EXPECT_EQ(m.zoomSource, (Rect{87, 88, 114, 112}));
  EXPECT_EQ(m.sizeText, (Rect{110, 237, 218, 252}));
  EXPECT_EQ(m.colorText, (Rect{110, 253, 218, 268}));

  struct Row {
    const char* name;
    MagnifierInput in;
    Point topLeft;
  } rows[] = {
      {"near the right edge: left of the pointer", Pointer({1850, 100}), {1727, 130}},
      {"just fits on the right", Pointer({1797, 100}), {1802, 130}},
      {"near the bottom: above the pointer", Pointer({100, 1000}), {105, 847}},
      {"bottom-right corner", Pointer({1900, 1070}), {1777, 917}},
      {"high DPI: 25 stays unscaled", Pointer({100, 100}, 2), {110, 135}},
  };
  // A side flips when the frame would pass the screen. At 1850, 1850 + 5 + 118 = 1973 exceeds
  // 1920, so x becomes 1850 - 5 - 118 = 1727; at 1797 the frame ends exactly at 1920 and stays
  // right. At y 1000 the frame goes above, at 1000 - 5 - 148 = 847. At scale 2 only the gap
  // doubles: y = 100 + 25 + 10 = 135.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MagnifierLayout l = PlaceMagnifier(r.in);
    EXPECT_EQ((Point{l.frame.left, l.frame.top}), r.topLeft);
    EXPECT_EQ(l.frame.Width(), r.in.frame.cx);
    EXPECT_EQ(l.frame.Height(), r.in.frame.cy);
  }
  const MagnifierLayout hi = PlaceMagnifier(Pointer({100, 100}, 2));
  EXPECT_EQ(hi.frame, (Rect{110, 135, 346, 431})) << "236 x 296 at s = 2";
  EXPECT_EQ(hi.zoomDest, (Rect{120, 141, 336, 337}));
}

// With a selection the frame is top-aligned beside it: right at 500 + 5 = 505, or left at 1800 - 5
// - 118 = 1677. A full-screen selection leaves no room beside it, so the frame goes inside at the
// gap. Near the bottom the frame's bottom aligns with the selection's: 1070 - 148 = 922.
TEST(Magnifier, BesideTheSelection) {
  struct Row {
    const char* name;
    MagnifierInput in;
    Point topLeft;
  } rows[] = {
      {"right of it", WithSelection({100, 100, 500, 400}), {505, 100}},
      {"left of it near the right edge", WithSelection({1800, 100, 1900, 400}), {1677, 100}},
      {"full screen: inside at the left", WithSelection({0, 0, 1920, 1080}), {5, 0}},
      {"near the bottom: bottom aligned", WithSelection({100, 1000, 500, 1070}), {505, 922}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MagnifierLayout l = PlaceMagnifier(r.in);
    EXPECT_EQ((Point{l.frame.left, l.frame.top}), r.topLeft);
  }
}

// A visible toolbar pushes the frame off it. First it tries above, with its bottom a gap over the
// bar (445 - 5 - 148 = 292). Failing that it goes below the bar (189 + 5 = 194). On the 250-high
// screen neither fits (109 + 5 + 148 = 262), so it goes inside the selection at 20 + 5 = 25.
TEST(Magnifier, MovesOffTheToolbar) {
  struct Row {
    const char* name;
    Rect sel, bar;
    Size screen;
    int y;
  } rows[] = {
      {"above the toolbar", {1700, 400, 1900, 440}, {1448, 445, 1900, 489}, kScreen, 292},
      {"no room above: below the toolbar", {1700, 100, 1900, 140}, {1448, 145, 1900, 189}, kScreen, 194},
      {"no room at all: inside the selection", {1700, 20, 1900, 60}, {1448, 65, 1900, 109}, {1920, 250}, 25},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MagnifierInput in = WithSelection(r.sel, r.screen);
    in.toolbarVisible = true;
    in.toolbar = r.bar;
    EXPECT_EQ(PlaceMagnifier(in).frame.top, r.y);
    in.toolbarVisible = false;
    // With the toolbar hidden, the same inputs give the plain top-aligned place.
    EXPECT_EQ(PlaceMagnifier(in).frame.top, r.sel.top) << "a hidden toolbar is ignored";
  }
}

// Sizes are written as "(width,height)", and colours as two uppercase zero-padded hex digits per
// channel.
TEST(Magnifier, Texts) {
  EXPECT_EQ(MagnifierSizeText(400, 300), "(400,300)");
  EXPECT_EQ(MagnifierColorText(0x66, 0xD6, 0xF6), "RGB:#66D6F6");
  EXPECT_EQ(MagnifierColorText(0, 10, 255), "RGB:#000AFF");
}

// The toolbar goes below the selection with right edges aligned, at x = right - width (1000 - 452
// = 548) and y = bottom + gap (605).
TEST(Toolbar, Placement) {
  struct Row {
    const char* name;
    Rect sel;
    Size bar;
    int gap;
    Point pos;
    ToolbarPlace place;
  } rows[] = {
      {"below, right edges aligned", {500, 300, 1000, 600}, {452, 44}, 5, {548, 605}, ToolbarPlace::kBelow},
      {"never left of the screen", {10, 300, 200, 600}, {452, 44}, 5, {0, 605}, ToolbarPlace::kBelow},
      {"bottom 49 above the screen's: still below", {500, 500, 1000, 1031}, {452, 44}, 5, {548, 1036},
       ToolbarPlace::kBelow},
      {"bottom 48 above the screen's: above", {500, 500, 1000, 1032}, {452, 44}, 5, {548, 451}, ToolbarPlace::kAbove},
      {"full screen: inside the top edge", {0, 0, 1920, 1080}, {452, 44}, 5, {1468, 5}, ToolbarPlace::kInside},
      {"expanded needs more room", {500, 500, 1000, 1000}, {452, 88}, 5, {548, 407}, ToolbarPlace::kAbove},
      {"high DPI full screen", {0, 0, 1920, 1080}, {904, 88}, 10, {1016, 10}, ToolbarPlace::kInside},
  };
  // It stays below while bottom + gap + height fits: 1031 + 5 + 44 = 1080 fits, but 1032 gives
  // 1081, so it goes above at 500 - 5 - 44 = 451. With no room on either side it goes inside at x
  // 1920 - 452 = 1468 and y = gap. x is never below 0.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ToolbarPlacement p = PlaceToolbar(r.sel, r.bar, r.gap, kScreen);
    EXPECT_EQ(p.pos, r.pos);
    EXPECT_EQ(p.place, r.place);
  }
  // Both sides of the 452 x 44 bar scale with s, and the expanded bar is twice as high.
  EXPECT_EQ(ToolbarSize(1, false), (Size{452, 44}));
  EXPECT_EQ(ToolbarSize(1, true), (Size{452, 88}));
  EXPECT_EQ(ToolbarSize(2, false), (Size{904, 88}));
  EXPECT_EQ(ToolbarSize(2, true), (Size{904, 176}));
}

// The box opens at the point with its minimum size, pushed left and up to end inside the
// selection: 390 + 35 passes 400, so it starts at 365. It is never pushed left of the selection,
// so it overhangs the 20-wide one.
TEST(TextBox, OpensInsideTheSelection) {
  const Size min{35, 35};
  struct Row {
    const char* name;
    Point p;
    Rect sel, box;
  } rows[] = {
      {"at the point", {150, 150}, {100, 100, 400, 300}, {150, 150, 185, 185}},
      {"pushed in from the bottom-right", {390, 290}, {100, 100, 400, 300}, {365, 265, 400, 300}},
      {"selection narrower than the box", {110, 150}, {100, 100, 120, 300}, {100, 150, 135, 185}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(TextBoxOpenRect(r.p, min, r.sel), r.box);
  }
}

// GrowTextBox keeps the top-left corner, and returns nullopt when there are no lines or nothing
// was measured. Here the width is the widest line plus 35, so a 50 x 16 line gives 85 x 51 and a
// 200-wide line gives a right edge of 335. Right and bottom are clamped to 400 and 300.
TEST(TextBox, GrowsWithItsTextUpToTheSelection) {
  const Rect box{100, 100, 135, 135};
  const Size min{35, 35};
  struct Row {
    const char* name;
    std::vector<MeasuredLine> lines;
    bool grows;
    Rect after;
  } rows[] = {
      {"one line", {{{50, 16}}}, true, {100, 100, 185, 151}},
      {"nothing measured", {{{0, 0}}}, false, {}},
      {"no lines", {}, false, {}},
      {"a line break counts one line", {{{200, 16}}, {{20, 32}, true}}, true, {100, 100, 335, 167}},
      {"only higher", {{{0, 16}}}, true, {100, 100, 135, 151}},
      {"never past the right", {{{400, 16}}}, true, {100, 100, 400, 151}},
      {"never past the bottom", std::vector<MeasuredLine>(30, MeasuredLine{{10, 16}}), true, {100, 100, 145, 300}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::optional<Rect> grown = GrowTextBox(box, min, 400, 300, r.lines);
    ASSERT_EQ(grown.has_value(), r.grows);
    if (grown) {
      EXPECT_EQ(*grown, r.after);
    }
  }
}

TEST(TextBox, EdgeGripAndTruncation) {
  // In a 35-wide box, x 1 and x 33 are edge grips, while x 2 and x 32 are not.
  EXPECT_TRUE(OnTextBoxEdge({1, 10}, {35, 35}));
  EXPECT_TRUE(OnTextBoxEdge({33, 10}, {35, 35}));
  EXPECT_FALSE(OnTextBoxEdge({2, 10}, {35, 35}));
  EXPECT_FALSE(OnTextBoxEdge({32, 32}, {35, 35}));
  EXPECT_EQ(TruncateUtf8("abc", 5), "abc");
  // TruncateUtf8 keeps only whole characters: "ab" plus a three-byte character needs 5 bytes, so a
  // limit of 4 keeps "ab".
  EXPECT_EQ(TruncateUtf8("ab\xE5\xAE\x8B", 4), "ab");
  EXPECT_EQ(TruncateUtf8("ab\xE5\xAE\x8B", 5), "ab\xE5\xAE\x8B");
}

// A desktop: A over B in z-order; A holds A1 (holding A11) and A2 overlapping A1.
std::vector<WindowNode> Desktop() {
  // The returned list is in z-order with the top window first. A1 and A2 overlap on
  // (100,100)-(200,200), where A1, listed first, must win.
  WindowNode a11{0x111, {20, 20, 50, 50}, {}};
  WindowNode a1{0x11, {10, 10, 200, 200}, {a11}};
  WindowNode a2{0x12, {100, 100, 300, 300}, {}};
  WindowNode a{0x1, {0, 0, 500, 500}, {a1, a2}};
  WindowNode b{0x2, {400, 400, 900, 900}, {}};
  return {a, b};
}

// HoveredNode descends into the first child that contains the point at each level and returns the
// deepest one. Right and bottom edges are outside, and 0 here means no window.
TEST(HoverTree, DeepestVisibleWindowUnderThePointer) {
  const std::vector<WindowNode> desk = Desktop();
  struct Row {
    const char* name;
    Point p;
    std::uintptr_t handle;
  } rows[] = {
      {"grandchild", {30, 30}, 0x111},
      {"first child containing wins", {150, 150}, 0x11},
      {"second child", {250, 250}, 0x12},
      {"top window over the one below", {450, 450}, 0x1},
      {"window below", {600, 600}, 0x2},
      {"right edge is outside", {500, 100}, 0},
      {"nothing", {1000, 1000}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const WindowNode* n = HoveredNode(desk, r.p);
    EXPECT_EQ(n ? n->handle : 0, r.handle);
  }
}

// HoveredRect clips the hovered window to the screen and shifts it by minus the virtual screen's
// origin into client coordinates. An empty Rect means nothing is hovered.
TEST(HoverTree, RectangleClippedAndShiftedToClientCoordinates) {
  const std::vector<WindowNode> desk = Desktop();
  EXPECT_EQ(HoveredRect(desk, {30, 30}, {0, 0}, kScreen), (Rect{20, 20, 50, 50}));
  EXPECT_EQ(HoveredRect(desk, {1000, 1000}, {0, 0}, kScreen), (Rect{}));
  // Window B, (400,400)-(900,900), is clipped to the 800 x 700 screen.
  EXPECT_EQ(HoveredRect(desk, {600, 600}, {0, 0}, {800, 700}), (Rect{400, 400, 800, 700}));

  // A monitor left of the primary: the virtual screen starts at x = -1280.
  std::vector<WindowNode> two{{0x5, {-1300, -10, -900, 400}, {}}, {0x6, {-100, 100, 300, 500}, {}}};
  // With origin -1280, (-1300,-10,-900,400) shifts by +1280 to (-20,-10,380,400) and is clipped to
  // (0,0,380,400).
  EXPECT_EQ(HoveredRect(two, {-1000, 50}, {-1280, 0}, {3200, 1080}), (Rect{0, 0, 380, 400}));
  EXPECT_EQ(HoveredRect(two, {0, 200}, {-1280, 0}, {3200, 1080}), (Rect{1180, 100, 1580, 500}))
      << "a window across the monitor edge";

  // HoveredRectSet is false for an empty rectangle and for an inverted one.
  EXPECT_FALSE(HoveredRectSet(Rect{}));
  EXPECT_TRUE(HoveredRectSet(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(HoveredRectSet(Rect{10, 0, 5, 10}));
  EXPECT_TRUE(IsHoverCandidateClass(u"Notepad"));
  EXPECT_FALSE(IsHoverCandidateClass(u"Windows.UI.Core.CoreWindow"));
}

TEST(HoverTree, DeepChainsStopAtTheDepthLimit) {
  // The root has handle 1 at depth 0, and the nested child at depth i has handle i + 1. A hit on
  // kMaxHoverDepth + 1 means the descent stopped kMaxHoverDepth levels below the top window.
  WindowNode root{1, {0, 0, 100, 100}, {}};
  WindowNode* n = &root;
  for (int i = 0; i < 200; ++i) {
    n->children.push_back(WindowNode{static_cast<std::uintptr_t>(i + 2), {0, 0, 100, 100}, {}});
    // Only the vector of the node just entered grows, so the pointer into its parent's vector
    // stays valid.
    n = &n->children.back();
  }
  const std::vector<WindowNode> desk{root};
  const WindowNode* hit = HoveredNode(desk, {5, 5});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->handle, static_cast<std::uintptr_t>(kMaxHoverDepth + 1));
}

TEST(Frame, DimmedAreasCoverExactlyTheOutside) {
  const Size screen{40, 30};
  const Rect sel{10, 5, 25, 20};
  // The four areas are left and right at full height, with top and bottom spanning from the
  // selection's left edge to the screen's right. They may overlap, and the pixel loop checks only
  // that their union is exactly the outside.
  const std::array<Rect, 4> areas = DimAreasAround(sel, screen);
  EXPECT_EQ(areas[0], (Rect{0, 0, 10, 30}));
  EXPECT_EQ(areas[1], (Rect{10, 0, 40, 5}));
  EXPECT_EQ(areas[2], (Rect{25, 0, 40, 30}));
  EXPECT_EQ(areas[3], (Rect{10, 20, 40, 30}));
  for (int y = 0; y < screen.cy; ++y)
    for (int x = 0; x < screen.cx; ++x) {
      bool dimmed = false;
      for (const Rect& a : areas) dimmed = dimmed || a.Contains({x, y});
      ASSERT_EQ(dimmed, !sel.Contains({x, y})) << x << "," << y;
    }
  // A full-screen selection leaves nothing to dim.
  for (const Rect& a : DimAreasAround({0, 0, 40, 30}, screen)) EXPECT_EQ(a, Rect{});
}

// A drag step repaints only these bands: whatever lies in one selection and
// not the other, and within `margin` of either frame, must be inside them.
TEST(Frame, ChangeBandsHoldWhatAFrameChangeTouches) {
  const int margin = 3;
  struct Row {
    const char* name;
    Rect before, after;
  } rows[] = {
      {"moved right and down", {10, 10, 30, 25}, {14, 12, 34, 27}},
      {"moved far", {2, 2, 10, 8}, {30, 30, 40, 38}},
      {"bottom-right handle", {10, 10, 30, 25}, {10, 10, 36, 29}},
      {"left side", {10, 10, 30, 25}, {6, 10, 30, 25}},
      {"dragged inside out", {10, 10, 30, 25}, {30, 10, 22, 25}},
      {"grown from a point", {20, 20, 20, 20}, {20, 20, 35, 31}},
  };
  // A point is near a frame when it lies inside the rectangle grown by margin but not inside the
  // one shrunk by margin.
  auto nearFrame = [&](const Rect& r, Point p) {
    const Rect n = Normalized(r);
    return Inflated(n, margin, margin).Contains(p) && !Inflated(n, -margin, -margin).Contains(p);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::array<Rect, 4> bands = FrameChangeBands(r.before, r.after, margin);
    const Rect o = Normalized(r.before), n = Normalized(r.after);
    int covered = 0, total = 0;
    for (int y = -5; y < 50; ++y)
      for (int x = -5; x < 50; ++x) {
        const Point p{x, y};
        bool inBand = false;
        for (const Rect& b : bands) inBand = inBand || b.Contains(p);
        covered += inBand;
        ++total;
        // Points that change between inside and outside, or that lie near either frame, must be
        // repainted.
        if (o.Contains(p) != n.Contains(p) || nearFrame(o, p) || nearFrame(n, p)) {
          ASSERT_TRUE(inBand) << x << "," << y;
        }
      }
    // A small move leaves most of the screen alone.
    if (std::string(r.name) == "moved right and down") {
      // The bands cover less than a third of the 55 x 55 grid.
      EXPECT_LT(covered, total / 3);
    }
  }
  // Both rectangles normalise to the same one, so nothing changes and every band is empty.
  for (const Rect& b : FrameChangeBands({10, 10, 30, 25}, {30, 25, 10, 10}, margin)) EXPECT_TRUE(b.IsEmpty());
  // Union ignores an empty operand; otherwise it returns the bounding box of both.
  EXPECT_EQ(Union(Rect{}, Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(Union(Rect{0, 5, 2, 6}, Rect{1, 2, 3, 4}), (Rect{0, 2, 3, 6}));
}

// A rectangle's outline with edges on whole pixels is filled as bands:
// every pixel of the outline (the outer rectangle less the inner one) in
// exactly one band, nothing else; where the edges cut pixels, or nothing is
// left inside, there are no bands (the outline is stroked instead).
TEST(Frame, OutlineBandsCoverTheOutlineOnce) {
  struct Row {
    const char* name;
    Rect rect;
    int pen;
    bool banded;
  } rows[] = {
      {"2 px pen", {10, 10, 30, 25}, 2, true},
      {"6 px pen", {5, 8, 40, 30}, 6, true},
      {"drawn inside out", {30, 25, 10, 10}, 4, true},
      {"1 px pen cuts pixels", {10, 10, 30, 25}, 1, false},
      {"3 px pen cuts pixels", {10, 10, 30, 25}, 3, false},
      {"no inside left", {10, 10, 16, 30}, 6, false},
      {"no pen", {10, 10, 30, 25}, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Outer is the rectangle grown by pen / 2, and inner is the rectangle shrunk by pen / 2. Pens
    // 0, 1 and 3 get no bands. The 6-wide rectangle with pen 6 shrinks by 3 to zero width, so it
    // gets none either.
    const std::vector<Rect> bands = OutlineBands(r.rect, r.pen);
    ASSERT_EQ(bands.size(), r.banded ? 4u : 0u);
    if (!r.banded) continue;
    const Rect n = Normalized(r.rect);
    const Rect outer = Inflated(n, r.pen / 2, r.pen / 2), inner = Inflated(n, -r.pen / 2, -r.pen / 2);
    for (int y = -5; y < 50; ++y)
      for (int x = -5; x < 50; ++x) {
        const Point p{x, y};
        int in = 0;
        for (const Rect& b : bands) in += b.Contains(p);
        ASSERT_EQ(in, outer.Contains(p) && !inner.Contains(p) ? 1 : 0) << x << "," << y;
      }
  }
}

TEST(Frame, SelectionRect) {
  const Rect hovered{20, 20, 50, 50};
  // With false, SelectionRect returns the hovered rectangle, or kNoSelection when it is empty.
  EXPECT_EQ(SelectionRect(false, hovered, kNoSelection), hovered);
  EXPECT_EQ(SelectionRect(false, Rect{}, kNoSelection), kNoSelection);
  // With true, it returns the given rectangle normalised.
  EXPECT_EQ(SelectionRect(true, hovered, Rect{200, 160, 100, 100}), (Rect{100, 100, 200, 160}));
  // RubberBandStart puts left and top one pixel past the point, and right and bottom on it.
  EXPECT_EQ(RubberBandStart({50, 60}), (Rect{51, 61, 50, 60}));
}

// A nudge moves by the step but stops at the screen edge. Left by 20 from x 10 moves 10, right by
// 10 from 795 moves 5, and down by 2 from 599 moves 1.
TEST(Nudge, SelectionStaysOnScreen) {
  const Size screen{800, 600};
  struct Row {
    const char* name;
    Rect sel;
    ArrowKey key;
    int step;
    Rect after;
  } rows[] = {
      {"left", {10, 10, 110, 110}, ArrowKey::kLeft, 1, {9, 10, 109, 110}},
      {"left shrinks to 0", {10, 10, 110, 110}, ArrowKey::kLeft, 20, {0, 10, 100, 110}},
      {"left at 0 stays", {0, 10, 100, 110}, ArrowKey::kLeft, 1, {0, 10, 100, 110}},
      {"up at 0 stays", {10, 0, 110, 100}, ArrowKey::kUp, 2, {10, 0, 110, 100}},
      {"right to the width", {10, 10, 795, 110}, ArrowKey::kRight, 10, {15, 10, 800, 110}},
      {"down by s = 2", {10, 10, 110, 110}, ArrowKey::kDown, 2, {10, 12, 110, 112}},
      {"down to the height", {10, 10, 110, 599}, ArrowKey::kDown, 2, {10, 11, 110, 600}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(NudgeSelection(r.sel, r.key, r.step, screen), r.after);
  }
  // 0x27 maps to the right arrow, and a non-arrow key returns false.
  ArrowKey k;
  EXPECT_TRUE(ArrowKeyFromVirtualKey(0x27, &k));
  EXPECT_EQ(k, ArrowKey::kRight);
  EXPECT_FALSE(ArrowKeyFromVirtualKey(0x0D, &k));
}

}  // namespace
}  // namespace zc::core
