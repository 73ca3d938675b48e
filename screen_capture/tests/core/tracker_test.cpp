// The rectangle tracker: true rectangle, handle squares and mask, hit codes
// with the side bands, the toolbar and inverted rectangles, the minimum size,
// and the drag rules (rubber band, move, resize, confinement, cancel).
#include <gtest/gtest.h>

#include <vector>

#include "core/rect_tracker.h"

namespace zc::core {

// It is defined in Rect's namespace so gtest finds it through argument-dependent lookup and prints
// failing rectangles as (left,top,right,bottom).
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// The selection's tracker, with a toolbar rectangle when one is given.
class SelectionTracker : public CRectTracker {
 public:
  // The tracker always uses the selection style; a toolbar rectangle is copied only when a pointer
  // is given.
  SelectionTracker(const Rect& r, const Rect* bar = nullptr) : CRectTracker(r, kSelectionStyle) {
    if (bar) {
      bar_ = *bar;
      hasBar_ = true;
    }
  }
  // It writes out only when a toolbar exists and returns whether one does, which is what lets
  // HitTest report code 9.
  bool ToolbarRect(Rect* out) const override {
    if (hasBar_) *out = bar_;
    return hasBar_;
  }

 private:
  Rect bar_;
  bool hasBar_ = false;
};

// It records the tracker's rectangle on each change notification, in order.
struct Recorder : CRectTracker::CRectTrackerListener {
  std::vector<Rect> seen;
  void OnTrackerChanged(CRectTracker& t) override { seen.push_back(t.rect); }
};

// This is the selection used throughout: 100 wide and 60 high.
const Rect kSel{100, 100, 200, 160};
const Rect kFarBar{1000, 1000, 1452, 1044};  // a toolbar away from the selection

// TrueRect normalises the rectangle and grows it by frame and handles. Both handle styles add 4 on
// each side, a frame alone adds 1, and style 0 adds nothing.
TEST(RectTracker, TrueRectGrowsByHandlesAndFrame) {
  struct Row {
    const char* name;
    int style;
    Rect rect, expected;
  } rows[] = {
      {"selection: 4 pixels all round", 0x51, kSel, {96, 96, 204, 164}},
      {"element tracker: also 4", 0x52, kSel, {96, 96, 204, 164}},
      {"text box: the rectangle itself", 0, kSel, kSel},
      {"inverted is normalised", 0x51, {200, 160, 100, 100}, {96, 96, 204, 164}},
      {"frame without handles", 0x01, kSel, {99, 99, 201, 161}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRectTracker t(r.rect, r.style);
    EXPECT_EQ(t.TrueRect(), r.expected);
  }
}

// Handle order is top-left, top-right, bottom-right, bottom-left, then top, right, bottom, left.
// Each square is 4 wide and centred on a corner or edge midpoint, so the top square spans 148 to
// 152 around x 150.
TEST(RectTracker, HandleSquaresSitOnTheFrameLine) {
  // Selection and element trackers centre their squares on the frame line
  // (drawn at 99 and 200 for this rectangle).
  SelectionTracker sel(kSel);
  const Rect centred[8] = {{98, 98, 102, 102},   {198, 98, 202, 102},  {198, 158, 202, 162},
                           {98, 158, 102, 162},  {148, 98, 152, 102},  {198, 128, 202, 132},
                           {148, 158, 152, 162}, {98, 128, 102, 132}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sel.HandleRect(i), centred[i]) << "selection handle " << i;
  CRectTracker el(kSel, CRectTracker::kElementStyle);
  EXPECT_EQ(el.HandleRect(2), (Rect{198, 158, 202, 162}));

  // Without the centring flag the squares lie wholly outside.
  CRectTracker outside(kSel, CRectTracker::kSolidLine | CRectTracker::kResizeOutside);
  EXPECT_EQ(outside.HandleRect(0), (Rect{96, 96, 100, 100}));
  EXPECT_EQ(outside.HandleRect(5), (Rect{200, 128, 204, 132}));
  EXPECT_EQ(outside.HandleRect(6), (Rect{148, 160, 152, 164}));
}

// Bit i of the mask stands for handle i. 0xAF drops bits 4 and 6, the top and bottom squares, and
// 0x5F drops bits 5 and 7, the right and left ones. A width of 17 keeps them and 16 does not, and
// an inverted rectangle is measured by its absolute size.
TEST(RectTracker, HandleMaskDropsMidHandlesOfNarrowRectangles) {
  struct Row {
    const char* name;
    Rect rect;
    bool enabled;
    unsigned mask;
  } rows[] = {
      {"wide and high", kSel, true, 0xFF},
      {"17 wide keeps top and bottom", {100, 100, 117, 160}, true, 0xFF},
      {"16 wide loses top and bottom", {100, 100, 116, 160}, true, 0xAF},
      {"16 high loses left and right", {100, 100, 200, 116}, true, 0x5F},
      {"tiny keeps only corners", {100, 100, 101, 101}, true, 0x0F},
      {"inverted narrow measured by size", {116, 100, 100, 160}, true, 0xAF},
      {"disabled offers none", kSel, false, 0x00},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRectTracker t(r.rect, CRectTracker::kSelectionStyle);
    t.handlesEnabled = r.enabled;
    EXPECT_EQ(t.HandleMask(), r.mask);
  }
}

// Codes 0 to 7 are handles, 8 moves, 9 is the toolbar and -1 is outside. Squares reach 2 pixels
// inside, and the move area is the true rectangle, 96 to 203 across, so 95 and 204 miss. A point
// on the toolbar's left edge still moves.
TEST(RectTracker, SelectionHitCodes) {
  const Rect bar{120, 120, 180, 140};  // a toolbar placed inside the selection
  SelectionTracker sel(kSel, &bar);
  struct Row {
    const char* name;
    Point p;
    int hit;
  } rows[] = {
      {"top-left handle", {99, 99}, 0},
      {"top-right handle", {201, 99}, 1},
      {"bottom-right handle", {200, 160}, 2},
      {"bottom-left handle", {99, 161}, 3},
      {"top handle", {150, 99}, 4},
      {"right handle", {199, 130}, 5},
      {"bottom handle", {150, 160}, 6},
      {"left handle", {100, 129}, 7},
      {"inside", {110, 150}, 8},
      {"a handle reaches 2 pixels inside", {101, 101}, 0},
      {"4 pixels left of it still moves", {96, 110}, 8},
      {"4 pixels right of it still moves", {203, 110}, 8},
      {"5 pixels left is outside", {95, 110}, -1},
      {"5 pixels right is outside", {204, 110}, -1},
      {"over the toolbar", {150, 130}, 9},
      {"on the toolbar's edge is not inside it", {120, 130}, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(sel.HitTest(r.p), r.hit);
  }
}

// With the top square dropped by the mask, a point where it would sit falls through to move.
TEST(RectTracker, NarrowSelectionOffersNoMidHandle) {
  SelectionTracker sel(Rect{100, 100, 116, 160}, &kFarBar);
  // Where the top handle would be, the point only moves the selection.
  EXPECT_EQ(sel.HitTest(Point{107, 99}), 8);
}

// RectElementTracker takes its handle mask from the owner. Mask 0 offers no squares, so bands
// along each side resize instead. A band runs from outside the edge to 3 pixels inside: 102 hits
// and 103 moves. Corners belong to no band, so (98, 98) moves.
TEST(RectTracker, ElementTrackerSideBands) {
  // Brush, text and mosaic trackers offer no handle squares: the bands act.
  RectElementTracker noHandles(0);
  noHandles.style = CRectTracker::kElementStyle;
  noHandles.rect = kSel;
  struct Row {
    const char* name;
    Point p;
    int hit;
  } rows[] = {
      {"top band", {150, 97}, 4},
      {"right band", {203, 130}, 5},
      {"bottom band", {150, 163}, 6},
      {"left band", {97, 130}, 7},
      {"band reaches 3 inside", {150, 102}, 4},
      {"4 inside is the middle", {150, 103}, 8},
      {"near a corner moves", {98, 98}, 8},
      {"inside", {150, 130}, 8},
      {"outside", {150, 95}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(noHandles.HitTest(r.p), r.hit);
  }
  // Rectangles and ellipses: the owner offers all eight, the squares come first.
  RectElementTracker rectangle(0xFF);
  rectangle.style = CRectTracker::kElementStyle;
  rectangle.rect = Rect{100, 100, 110, 110};
  EXPECT_EQ(rectangle.HandleMask(), 0xFFu) << "the owner's mask, whatever the size";
  rectangle.rect = kSel;
  EXPECT_EQ(rectangle.HitTest(Point{100, 100}), 0);
  EXPECT_EQ(rectangle.HitTest(Point{150, 99}), 4);
}

// With a negative width or height, a code names the field its square moves, not where the square
// is drawn. With left 200 and right 100, the square drawn at the top-left moves right, so it
// reports 1.
TEST(RectTracker, InvertedRectanglesSwapCodes) {
  struct Row {
    const char* name;
    Rect rect;
    Point p;
    int hit;
  } rows[] = {
      // The square drawn at the top-left belongs to the field that is there.
      {"width < 0: top-left square moves right+top", {200, 100, 100, 160}, {99, 99}, 1},
      {"width < 0: top-right square moves left+top", {200, 100, 100, 160}, {201, 99}, 0},
      {"height < 0: top-left square moves left+bottom", {100, 160, 200, 100}, {99, 99}, 3},
      {"both < 0: top-left square moves right+bottom", {200, 160, 100, 100}, {99, 99}, 2},
      {"width < 0: left mid square moves right", {200, 100, 100, 160}, {100, 129}, 5},
      {"height < 0: top mid square moves bottom", {100, 160, 200, 100}, {150, 99}, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SelectionTracker sel(r.rect, &kFarBar);
    EXPECT_EQ(sel.HitTest(r.p), r.hit);
  }
  // Side bands of an inverted element tracker.
  RectElementTracker band(0);
  band.style = CRectTracker::kElementStyle;
  band.rect = Rect{200, 100, 100, 160};
  EXPECT_EQ(band.HitTest(Point{203, 130}), 7) << "the right band is the left field";
  EXPECT_EQ(band.HitTest(Point{97, 130}), 5);
  band.rect = Rect{100, 160, 200, 100};
  EXPECT_EQ(band.HitTest(Point{150, 97}), 6);
  EXPECT_EQ(band.HitTest(Point{150, 130}), 8);
}

// With handles disabled, the whole true rectangle moves, corners included: (97, 97) and (97, 130)
// give 8, and x 95 is outside.
TEST(RectTracker, DisabledHandlesMoveEverywhere) {
  CRectTracker box(kSel, CRectTracker::kSelectionStyle);
  box.handlesEnabled = false;
  EXPECT_EQ(box.HitTest(Point{97, 97}), 8);
  EXPECT_EQ(box.HitTest(Point{97, 130}), 8);
  EXPECT_EQ(box.HitTest(Point{95, 130}), -1);
  // The text box's tracker: style 0, so only the rectangle itself hits.
  CRectTracker text(kSel, 0);
  text.handlesEnabled = false;
  // Style 0 adds no frame, so only points inside the rectangle itself hit, and x 99 misses.
  EXPECT_EQ(text.HitTest(Point{100, 100}), 8);
  EXPECT_EQ(text.HitTest(Point{99, 100}), -1);
}

// ApplyMinimumSize pushes the dragged edge away from the fixed one until minSize is met, and keeps
// an inverted rectangle on its side when invert is allowed. With code 2, a right edge of 103 goes
// to 100 + 8 = 108. With code 7, left 100 against right 97 goes to 97 + 8 = 105. Only the axes a
// code drags change, and code 8 changes nothing.
TEST(RectTracker, MinimumSize) {
  struct Row {
    const char* name;
    int code;
    bool invert;
    Rect in, out;
  } rows[] = {
      {"right pushed right", 2, true, {100, 100, 103, 150}, {100, 100, 108, 150}},
      {"left pushed left", 0, true, {105, 100, 108, 150}, {100, 100, 108, 150}},
      {"inverted right stays on its side", 5, true, {100, 100, 97, 150}, {100, 100, 92, 150}},
      {"inverted left stays on its side", 7, true, {100, 100, 97, 150}, {105, 100, 97, 150}},
      {"without invert the rectangle turns back", 5, false, {100, 100, 97, 150}, {100, 100, 108, 150}},
      {"zero width: right goes right", 5, true, {100, 100, 100, 150}, {100, 100, 108, 150}},
      {"zero width: left goes left", 7, true, {100, 100, 100, 150}, {92, 100, 100, 150}},
      {"top only: width untouched", 4, true, {100, 100, 103, 102}, {100, 94, 103, 102}},
      {"bottom-left both axes", 3, true, {100, 100, 102, 101}, {94, 100, 102, 108}},
      {"large enough unchanged", 2, true, {100, 100, 120, 120}, {100, 100, 120, 120}},
      {"inverted but large enough with invert", 2, true, {120, 120, 100, 100}, {120, 120, 100, 100}},
      {"move never resizes", 8, true, {100, 100, 101, 101}, {100, 100, 101, 101}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRectTracker t(Rect{}, CRectTracker::kElementStyle);
    t.minSize = Size{8, 8};
    t.allowInvert = r.invert;
    Rect rect = r.in;
    t.ApplyMinimumSize(r.code, rect);
    EXPECT_EQ(rect, r.out);
  }
  // The selection's minimum is 0 x 0: nothing is ever pushed.
  CRectTracker sel(Rect{}, CRectTracker::kSelectionStyle);
  sel.minSize = Size{0, 0};
  sel.allowInvert = true;
  Rect r{50, 50, 49, 49};
  sel.ApplyMinimumSize(2, r);
  EXPECT_EQ(r, (Rect{50, 50, 49, 49}));
}

// The bottom-right corner of the inverted start follows the pointer, so the drag alone decides the
// direction. A resize is confined to the whole screen.
TEST(RectTracker, RubberBandDrag) {
  const Size screen{800, 600};
  SelectionTracker sel(Rect{51, 61, 50, 60}, &kFarBar);  // (x+1, y+1, x, y) for a press at (50, 60)
  sel.minSize = Size{0, 0};
  DragPlan plan = sel.BeginDrag(kHitBottomRight, Point{50, 60}, true, screen);
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.confine, (Rect{0, 0, 800, 600}));
  // DragTo returns true when the rectangle changed, so a second move to the same point returns
  // false and sends no notification.
  EXPECT_TRUE(sel.DragTo(plan, Point{150, 160}, false));
  EXPECT_EQ(sel.rect, (Rect{51, 61, 150, 160}));
  EXPECT_FALSE(sel.DragTo(plan, Point{150, 160}, false)) << "no change, no notification";
  // Dragging above and left of the start inverts the rectangle to (51, 61, 10, 20); Normalized
  // swaps the fields back for the comparison.
  sel.DragTo(plan, Point{10, 20}, true);  // up and to the left
  EXPECT_EQ(Normalized(sel.rect), (Rect{10, 20, 51, 61}));
  EXPECT_TRUE(sel.DragChanged(plan));

  // A click: the button goes up where it went down.
  SelectionTracker click(Rect{51, 61, 50, 60}, &kFarBar);
  click.minSize = Size{0, 0};
  plan = click.BeginDrag(kHitBottomRight, Point{50, 60}, true, screen);
  // On button-up DragTo returns true even without a change, while DragChanged reports whether the
  // rectangle differs from its start. A click therefore leaves a 1 x 1 selection.
  EXPECT_TRUE(click.DragTo(plan, Point{50, 60}, true)) << "the button-up always notifies";
  EXPECT_FALSE(click.DragChanged(plan));
  EXPECT_EQ(Normalized(click.rect), (Rect{50, 60, 51, 61})) << "a 1 x 1 selection at the click";
}

// A move's confinement keeps the pointer's offsets to each edge. Pressing at (150, 130) in
// 100..200 x 100..160 leaves offsets of 50 and 30, giving (50, 30, 750, 570). A drag to (10, 10)
// is held at (50, 30), which puts the rectangle at the top-left.
TEST(RectTracker, MoveStaysOnScreen) {
  const Size screen{800, 600};
  struct Row {
    const char* name;
    Point to;
    Rect expected;
  } rows[] = {
      {"plain move", {160, 140}, {110, 110, 210, 170}},
      {"stops at the top-left", {10, 10}, {0, 0, 100, 60}},
      {"stops at the bottom-right", {900, 900}, {700, 540, 800, 600}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SelectionTracker sel(kSel, &kFarBar);
    const DragPlan plan = sel.BeginDrag(kHitMiddle, Point{150, 130}, true, screen);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.confine, (Rect{50, 30, 750, 570}));
    sel.DragTo(plan, r.to, true);
    EXPECT_EQ(sel.rect, r.expected);
  }
}

// For a screen-sized rectangle the confinement shrinks to the point (400, 300), and BeginDrag
// refuses it.
TEST(RectTracker, MoveOfAScreenSizedRectangle) {
  const Size screen{800, 600};
  SelectionTracker full(Rect{0, 0, 800, 600}, &kFarBar);
  EXPECT_FALSE(full.BeginDrag(kHitMiddle, Point{400, 300}, true, screen).ok) << "confinement is a point";

  // For a full-width band the x range is 400 to 400, so a drag to (450, 170) only moves it down by
  // 20.
  SelectionTracker wide(Rect{0, 100, 800, 200}, &kFarBar);
  const DragPlan plan = wide.BeginDrag(kHitMiddle, Point{400, 150}, true, screen);
  ASSERT_TRUE(plan.ok);
  wide.DragTo(plan, Point{450, 170}, true);
  EXPECT_EQ(wide.rect, (Rect{0, 120, 800, 220})) << "moves only vertically";

  // Moving normalises an inverted rectangle first.
  SelectionTracker inv(Rect{200, 160, 100, 100}, &kFarBar);
  const DragPlan p2 = inv.BeginDrag(kHitMiddle, Point{150, 130}, true, screen);
  EXPECT_EQ(p2.start, kSel);
  inv.DragTo(p2, Point{151, 131}, true);
  EXPECT_EQ(inv.rect, (Rect{101, 101, 201, 161}));
}

// A resize keeps the offset between the pointer and the grabbed edge. Pressing the top-left square
// at (99, 99), one pixel outside the corner, and releasing at (50, 60) puts the corner at (51,
// 61). Side handles move one field only.
TEST(RectTracker, ResizeFollowsTheHandleOffset) {
  const Size screen{800, 600};
  struct Row {
    const char* name;
    int code;
    Point from, to;
    Rect expected;
  } rows[] = {
      {"top-left from its square", 0, {99, 99}, {50, 60}, {51, 61, 200, 160}},
      {"top moves only the top", 4, {150, 99}, {170, 50}, {100, 51, 200, 160}},
      {"right moves only the right", 5, {199, 130}, {301, 10}, {100, 100, 302, 160}},
      {"bottom-left", 3, {99, 161}, {48, 203}, {49, 100, 200, 202}},
      {"resize stops at the screen", 2, {202, 162}, {5000, 5000}, {100, 100, 798, 598}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SelectionTracker sel(kSel, &kFarBar);
    sel.minSize = Size{0, 0};
    const DragPlan plan = sel.BeginDrag(r.code, r.from, true, screen);
    ASSERT_TRUE(plan.ok);
    // In the last row the pointer is held at 800, 600 and the grab offset of 2 is kept, so the
    // corner ends at 798, 598.
    sel.DragTo(plan, r.to, true);
    EXPECT_EQ(sel.rect, r.expected);
  }
}

// The listener first sees the rectangle moved by 100 on both axes, then kSel again after
// CancelDrag. BeginDrag refuses the outside code and the toolbar code.
TEST(RectTracker, CancelRestoresAndRefusedCodes) {
  Recorder rec;
  SelectionTracker sel(kSel, &kFarBar);
  sel.listener = &rec;
  const DragPlan plan = sel.BeginDrag(kHitMiddle, Point{150, 130}, true, Size{800, 600});
  sel.DragTo(plan, Point{250, 230}, false);
  sel.CancelDrag(plan);
  EXPECT_EQ(sel.rect, kSel);
  ASSERT_FALSE(rec.seen.empty());
  EXPECT_EQ(rec.seen.front(), (Rect{200, 200, 300, 260}));
  EXPECT_EQ(rec.seen.back(), kSel);
  EXPECT_FALSE(sel.BeginDrag(kHitNothing, Point{}, true, Size{800, 600}).ok);
  EXPECT_FALSE(sel.BeginDrag(kHitToolbar, Point{}, true, Size{800, 600}).ok);
}

// With limitToScreen off, the confinement comes from limit rather than the screen. The rectangle
// 150..200 pressed at 175 leaves offsets of 25, giving (125, 125, 375, 275), so a drag to (0, 0)
// stops at the limit's top-left.
TEST(RectTracker, ElementDragKeepsInsideItsLimit) {
  CRectTracker el(Rect{150, 150, 200, 200}, CRectTracker::kElementStyle);
  el.limitToScreen = false;
  el.limit = Rect{100, 100, 400, 300};
  const DragPlan plan = el.BeginDrag(kHitMiddle, Point{175, 175}, true, Size{1920, 1080});
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.confine, (Rect{125, 125, 375, 275}));
  el.DragTo(plan, Point{0, 0}, true);
  EXPECT_EQ(el.rect, (Rect{100, 100, 150, 150}));
  EXPECT_EQ(el.limit, (Rect{100, 100, 400, 300})) << "limit-to-screen off keeps the selection as limit";
}

// Offset shifts all four fields and notifies once, with the new rectangle.
TEST(RectTracker, OffsetNotifies) {
  Recorder rec;
  CRectTracker t(kSel, CRectTracker::kElementStyle);
  t.listener = &rec;
  t.Offset(-5, 7);
  EXPECT_EQ(t.rect, (Rect{95, 107, 195, 167}));
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0], t.rect);
}

// CursorIndex gives the handle code when no tool is active, -1 over a handle with a tool, and 8
// inside without a tool. Inside with a tool it gives 10, unless customCursor is nonzero. Outside
// or over the toolbar it gives -1. On an inverted rectangle, hit 1 gives cursor 0, the square's
// drawn place.
TEST(RectTracker, CursorIndex) {
  struct Row {
    const char* name;
    Rect rect;
    int hit;
    bool tool;
    int custom;
    int index;
  } rows[] = {
      {"handle, no tool", kSel, 0, false, 0, 0},
      {"right, no tool", kSel, 5, false, 0, 5},
      {"handle with a tool: not set", kSel, 2, true, 0, -1},
      {"inside, no tool: move", kSel, 8, false, 0, 8},
      {"inside with a tool: cross", kSel, 8, true, 0, 10},
      {"inside, mosaic cursor", kSel, 8, true, 12, 12},
      {"outside: not set", kSel, -1, false, 0, -1},
      {"toolbar: not set", kSel, 9, false, 0, -1},
      {"inverted: drawn place decides", {200, 100, 100, 160}, 1, false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRectTracker t(r.rect, CRectTracker::kSelectionStyle);
    t.customCursor = r.custom;
    EXPECT_EQ(t.CursorIndex(r.hit, r.tool), r.index);
  }
}

// The handle size is process-wide, so the old value is restored at the end. EXPECT failures do not
// return early, so the restore still runs. Zero, negative and 1000 are refused, and 4 stays.
TEST(RectTracker, ProcessHandleSize) {
  const int before = CRectTracker::ProcessHandleSize();
  CRectTracker::SetProcessHandleSize(4);
  CRectTracker::SetProcessHandleSize(0);
  EXPECT_EQ(CRectTracker::ProcessHandleSize(), 4) << "a zero width from the profile is refused";
  CRectTracker::SetProcessHandleSize(-3);
  CRectTracker::SetProcessHandleSize(1000);
  EXPECT_EQ(CRectTracker::ProcessHandleSize(), 4);
  CRectTracker::SetProcessHandleSize(6);
  CRectTracker t(kSel, CRectTracker::kSelectionStyle);
  // A size of 6 gives new trackers a 12 x 12 minimum and grows the true rectangle by 6 on each
  // side, 94 to 206 across.
  EXPECT_EQ(t.minSize, (Size{12, 12}));
  EXPECT_EQ(t.TrueRect(), (Rect{94, 94, 206, 166}));
  CRectTracker::SetProcessHandleSize(before);
}

}  // namespace
}  // namespace zc::core
