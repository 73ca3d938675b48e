// The line tracker of arrows: handle squares, the tolerance around the line
// and its box test, and drags that keep both ends inside the limit.
#include <gtest/gtest.h>

#include "core/line_tracker.h"

namespace zc::core {

// Declared so that EXPECT_EQ can print a Rect when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rect& r);

namespace {

// HitTest returns 0 for the start handle, 2 for the end handle, 8 for the line and -1 for a miss.
// Handles are 8 x 8 squares centred on the ends and are checked before the line. The line takes
// points within 10 pixels of it, but only between its ends.
TEST(LineTracker, HitTest) {
  struct Row {
    const char* name;
    Point a, b, p;
    int hit;
  } rows[] = {
      {"start handle", {100, 100}, {200, 100}, {100, 100}, 0},
      {"start handle edge", {100, 100}, {200, 100}, {103, 103}, 0},
      {"end handle", {100, 100}, {200, 100}, {197, 96}, 2},
      {"on the line past the handle", {100, 100}, {200, 100}, {104, 100}, 8},
      {"10 pixels off a flat line", {100, 100}, {200, 100}, {150, 110}, 8},
      {"11 pixels off a flat line", {100, 100}, {200, 100}, {150, 111}, -1},
      {"beyond the end, within tolerance", {100, 100}, {200, 100}, {205, 100}, -1},
      {"10 pixels beside an upright line", {100, 100}, {100, 200}, {110, 150}, 8},
      {"11 pixels beside an upright line", {100, 100}, {100, 200}, {111, 150}, -1},
      {"near a diagonal", {0, 0}, {100, 100}, {50, 57}, 8},
      {"near a diagonal, other side", {0, 0}, {100, 100}, {57, 50}, 8},
      {"11 pixels off a diagonal", {0, 0}, {100, 100}, {50, 65}, -1},
      {"diagonal: outside both boxes", {0, 0}, {100, 100}, {-11, 50}, -1},
      {"zero length: the handle still hits", {50, 50}, {50, 50}, {50, 50}, 0},
      {"zero length: never the line", {50, 50}, {50, 50}, {56, 50}, -1},
  };
  // On the diagonal, (50,57) is 7/√2 ≈ 4.9 pixels off the line, while (50,65) is 15/√2 ≈ 10.6.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KLineTracker t;
    t.start = r.a;
    t.end = r.b;
    EXPECT_EQ(t.HitTest(r.p), r.hit);
  }
}

TEST(LineTracker, HandleSquaresAreCentred) {
  KLineTracker t;
  t.start = Point{100, 100};
  t.end = Point{7, 9};
  EXPECT_EQ(t.HandleRect(0), (Rect{96, 96, 104, 104}));
  EXPECT_EQ(t.HandleRect(2), (Rect{3, 5, 11, 13}));
}

// Records the ends passed in the most recent notification.
struct Counter : KLineTracker::CLineTrackerListener {
  Point start, end;
  bool told = false;
  void OnTrackerChanged(KLineTracker& t) override {
    start = t.start;
    end = t.end;
    told = true;
  }
};

// A whole-line drag that would put either end outside leaves the line where it was. Moving right
// by 100 would put the end on the right edge at 300, which is outside.
TEST(LineTracker, DragKeepsBothEndsInside) {
  const Rect limit{50, 50, 300, 300};
  struct Row {
    const char* name;
    int code;
    Point from, to;
    Point start, end;
  } rows[] = {
      {"whole line", 8, {150, 125}, {199, 125}, {149, 100}, {249, 150}},
      {"whole line: start would leave", 8, {150, 125}, {400, 125}, {100, 100}, {200, 150}},
      {"whole line: end would reach the right edge", 8, {150, 125}, {250, 125}, {100, 100}, {200, 150}},
      {"start handle", 0, {100, 100}, {60, 290}, {60, 290}, {200, 150}},
      {"start handle out of the limit", 0, {100, 100}, {20, 20}, {100, 100}, {200, 150}},
      {"end handle", 2, {200, 150}, {299, 299}, {100, 100}, {299, 299}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KLineTracker t;
    Counter c;
    t.listener = &c;
    t.limit = limit;
    t.start = Point{100, 100};
    t.end = Point{200, 150};
    const LineDragPlan plan = t.BeginDrag(r.code, r.from);
    ASSERT_TRUE(plan.ok);
    t.DragTo(plan, r.to);
    EXPECT_EQ(t.start, r.start);
    EXPECT_EQ(t.end, r.end);
    // The listener is told after every DragTo, even when the ends do not move.
    EXPECT_TRUE(c.told);
    EXPECT_EQ(c.end, t.end);
  }
}

// For a move, the pointer is confined so that both ends stay inside. Left is 50 + (150 - 100) =
// 100, right is 300 - (200 - 150) = 250, top is 50 + 25 = 75 and bottom is 300 - 25 = 275. A
// handle drag is confined by the limit itself.
TEST(LineTracker, MoveConfinementSeesTheLimitFromBothEnds) {
  KLineTracker t;
  t.limit = Rect{50, 50, 300, 300};
  t.start = Point{100, 100};
  t.end = Point{200, 150};
  const LineDragPlan plan = t.BeginDrag(8, Point{150, 125});
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.confine, (Rect{100, 75, 250, 275}));
  EXPECT_EQ(t.BeginDrag(0, Point{100, 100}).confine, t.limit);
  KLineTracker free;
  free.end = Point{10, 10};
  EXPECT_TRUE(free.BeginDrag(8, Point{5, 5}).ok);
  EXPECT_TRUE(free.BeginDrag(8, Point{5, 5}).confine.IsEmpty()) << "no limit: the client area";
}

// BeginDrag refuses when an end already lies outside the limit, and for codes -1 and 4. CancelDrag
// restores the ends that were saved by BeginDrag.
TEST(LineTracker, RefusedDragsAndCancel) {
  KLineTracker t;
  t.limit = Rect{50, 50, 300, 300};
  t.start = Point{100, 100};
  t.end = Point{300, 150};  // on the limit's right edge: outside
  EXPECT_FALSE(t.BeginDrag(8, Point{150, 125}).ok);
  t.end = Point{200, 150};
  EXPECT_FALSE(t.BeginDrag(-1, Point{150, 125}).ok);
  EXPECT_FALSE(t.BeginDrag(4, Point{150, 125}).ok);

  const LineDragPlan plan = t.BeginDrag(2, Point{200, 150});
  t.DragTo(plan, Point{250, 250});
  EXPECT_EQ(t.end, (Point{250, 250}));
  t.CancelDrag(plan);
  EXPECT_EQ(t.start, (Point{100, 100}));
  EXPECT_EQ(t.end, (Point{200, 150}));
}

}  // namespace
}  // namespace zc::core
