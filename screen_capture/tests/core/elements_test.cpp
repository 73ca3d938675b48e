// The annotation elements: what the factories refuse, outline picking of each
// shape, how each element follows its tracker, arrow-key moves against the
// selection's edge, the undo stack and the long-stroke polyline split.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/elements.h"

namespace zc::core {

// Declared so that EXPECT_EQ can print a Rect when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rect& r);

namespace {

// Windows virtual-key codes of the four arrow keys, in the form OnArrowKey receives them.
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
// The selection that every element here is limited to. Its right and bottom edges are exclusive,
// so x 399 and y 299 are the last pixels inside.
const Rect kSelection{0, 0, 400, 300};
const ColorRef kRed = MakeColorRef(255, 0, 0);

// Each factory returns nullptr for input that would draw nothing. The cases are two coinciding
// corners, a brush with zero or one point, an empty mosaic region, and a text whose lines are all
// empty or line breaks or whose layout box has zero width.
TEST(ElementFactories, RefuseDegenerateInput) {
  ElementList list;
  EXPECT_EQ(AddRectangle(list, {10, 10}, {10, 10}, 2, kRed, kSelection), nullptr);
  EXPECT_EQ(AddCircle(list, {10, 10}, {10, 10}, 2, kRed, kSelection), nullptr);
  EXPECT_EQ(AddArrow(list, {10, 10}, {10, 10}, 2, kRed, kSelection), nullptr);
  EXPECT_EQ(AddBrush(list, {{5, 5}}, 2, kRed, kSelection), nullptr);
  EXPECT_EQ(AddBrush(list, {}, 2, kRed, kSelection), nullptr);
  EXPECT_EQ(AddMosaic(list, MosaicRegion(), kSelection), nullptr);
  struct Row {
    const char* name;
    Rect layout;
    std::vector<std::u16string> lines;
  } texts[] = {
      {"no lines", {10, 10, 60, 60}, {}},
      {"empty lines", {10, 10, 60, 60}, {u"", u""}},
      {"only line breaks", {10, 10, 60, 60}, {u"\r\n", u"\n", u""}},
      {"empty rectangle", {10, 10, 10, 60}, {u"hello"}},
  };
  for (const Row& r : texts) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AddText(list, r.layout, r.lines, "x", 12, kRed, kSelection), nullptr);
  }
  // None of the refused calls may have added an element.
  EXPECT_TRUE(list.Empty());
}

TEST(ElementFactories, MakeUnselectedElementsLimitedToTheSelection) {
  ElementList list;
  // The corners come in as bottom-right then top-left. drawn is stored normalised as
  // (100,100)-(200,150), and the tracker starts on that same rectangle with the selection as its
  // limit.
  Element* e = AddRectangle(list, {200, 150}, {100, 100}, 4, MakeColorRef(0, 0, 255), kSelection);
  ASSERT_NE(e, nullptr);
  auto* r = static_cast<CRectangle*>(e);
  EXPECT_EQ(r->kind, ElementKind::kRectangle);
  EXPECT_FALSE(r->selected);
  EXPECT_EQ(r->drawn, (Rect{100, 100, 200, 150}));
  EXPECT_EQ(r->tracker().rect, r->drawn);
  EXPECT_EQ(r->tracker().limit, kSelection);
  EXPECT_EQ(r->tracker().style, 0x52);
  EXPECT_EQ(r->tracker().color, MakeColorRef(0, 173, 255));
  EXPECT_EQ(r->tracker().minSize, (Size{8, 8}));
  EXPECT_FALSE(r->tracker().limitToScreen);
  // ARGB packs alpha, red, green and blue from the top byte down, so blue (0,0,255) becomes
  // 0xFF0000FF.
  EXPECT_EQ(r->argb, 0xFF0000FFu) << "opaque ARGB of blue";

  // A brush's tracker is the bounding box of its points: x from 10 to 50 and y from 20 to 90. Its
  // handle mask is 0, so it has no resize handles.
  auto* b = static_cast<CBrush*>(AddBrush(list, {{30, 40}, {10, 90}, {50, 20}}, 2, kRed, kSelection));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->tracker().rect, (Rect{10, 20, 50, 90}));
  EXPECT_EQ(b->tracker().HandleMask(), 0u);

  auto* a = static_cast<CArrow*>(AddArrow(list, {10, 20}, {30, 40}, 2, kRed, kSelection));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tracker().start, (Point{10, 20}));
  EXPECT_EQ(a->tracker().end, (Point{30, 40}));
  EXPECT_EQ(a->tracker().limit, kSelection);

  // Accepted although the first line is empty. The stored text and the per-line strings are passed
  // separately.
  auto* t = static_cast<CText*>(AddText(list, {10, 10, 60, 40}, {u"", u"hi"}, "\nhi", 24, kRed, kSelection));
  ASSERT_NE(t, nullptr) << "one non-blank line is enough";
  EXPECT_EQ(t->tracker().rect, (Rect{10, 10, 60, 40}));
  // The list holds the four accepted elements and none of the refused ones.
  EXPECT_EQ(list.Size(), 4u);
}

// A shape is picked only near its outline, within half the pen width. With pen 4 a rectangle side
// at x 100 hits from x 98 to 102, while 97 and 103 miss. With pen 6 the brush reaches 3 pixels, so
// y 13 hits and y 14 misses.
TEST(ElementPicking, OutlineHits) {
  struct Row {
    const char* name;
    bool (*hit)(Point);
    Point p;
    bool expected;
  } rows[] = {
      // Rectangle (100,100)-(200,200), pen 4: within 2 pixels of a side.
      {"rect on the left side", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {100, 150}, true},
      {"rect 2 outside", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {98, 150}, true},
      {"rect 3 outside", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {97, 150}, false},
      {"rect 2 inside", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {102, 150}, true},
      {"rect 3 inside", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {103, 150}, false},
      {"rect centre", [](Point p) { return HitRectangleOutline({100, 100, 200, 200}, 4, p); }, {150, 150}, false},
      // Ellipse in (100,100)-(200,160), pen 2.
      {"ellipse leftmost", [](Point p) { return HitEllipseOutline({100, 100, 200, 160}, 2, p); }, {100, 130}, true},
      {"ellipse top", [](Point p) { return HitEllipseOutline({100, 100, 200, 160}, 2, p); }, {150, 100}, true},
      {"ellipse at 45 degrees", [](Point p) { return HitEllipseOutline({100, 100, 200, 160}, 2, p); }, {185, 151}, true},
      {"ellipse centre", [](Point p) { return HitEllipseOutline({100, 100, 200, 160}, 2, p); }, {150, 130}, false},
      {"ellipse box corner", [](Point p) { return HitEllipseOutline({100, 100, 200, 160}, 2, p); }, {101, 101}, false},
      // Brush (10,10)-(50,10)-(50,50), pen 6.
      {"brush 3 below", [](Point p) { return HitPolylineOutline({{10, 10}, {50, 10}, {50, 50}}, 6, p); }, {30, 13}, true},
      {"brush 4 below", [](Point p) { return HitPolylineOutline({{10, 10}, {50, 10}, {50, 50}}, 6, p); }, {30, 14}, false},
      {"brush second leg", [](Point p) { return HitPolylineOutline({{10, 10}, {50, 10}, {50, 50}}, 6, p); }, {53, 30}, true},
      {"brush inside the corner", [](Point p) { return HitPolylineOutline({{10, 10}, {50, 10}, {50, 50}}, 6, p); }, {30, 30}, false},
      // Arrow (100,100)->(200,100), pen 2: shaft 1 pixel each side, head 8 long and 8 wide.
      {"arrow shaft", [](Point p) { return HitArrowOutline({100, 100}, {200, 100}, 2, p); }, {150, 101}, true},
      {"arrow beside the shaft", [](Point p) { return HitArrowOutline({100, 100}, {200, 100}, 2, p); }, {150, 102}, false},
      {"arrow head", [](Point p) { return HitArrowOutline({100, 100}, {200, 100}, 2, p); }, {195, 102}, true},
      {"arrow beside the head", [](Point p) { return HitArrowOutline({100, 100}, {200, 100}, 2, p); }, {195, 103}, false},
      {"arrow before its start", [](Point p) { return HitArrowOutline({100, 100}, {200, 100}, 2, p); }, {99, 100}, false},
  };
  // For the ellipse point (185,151), (35/50)^2 + (21/30)^2 = 0.98, which is close to the curve.
  // The arrow head narrows from 4 pixels each side at x 192 to 0 at the tip, so at x 195 it
  // reaches 2.5 pixels: y 102 hits and y 103 misses.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.hit(r.p), r.expected);
  }
}

// For pen 2 the head's base lies 8 pixels back from the tip along the shaft and 4 pixels to either
// side. The two base points are compared as a set, so either one may be the left.
TEST(ElementPicking, ArrowHeadPoints) {
  CArrow a({100, 100}, {200, 100}, 2, kRed);
  const ArrowHead h = a.Head();
  EXPECT_DOUBLE_EQ(h.tip.x, 200);
  EXPECT_DOUBLE_EQ(h.tip.y, 100);
  std::set<std::pair<double, double>> base{{h.left.x, h.left.y}, {h.right.x, h.right.y}};
  EXPECT_EQ(base, (std::set<std::pair<double, double>>{{192, 96}, {192, 104}}));
}

// TopmostAt looks from the newest element down and returns the first one whose picking test
// passes.
TEST(ElementPicking, NewestFirstAndMosaicNever) {
  ElementList list;
  Element* older = AddRectangle(list, {100, 100}, {200, 200}, 4, kRed, kSelection);
  Element* newer = AddRectangle(list, {100, 100}, {300, 200}, 4, kRed, kSelection);
  MosaicRegion region;
  region.AddPoint({95, 145}, 14);
  AddMosaic(list, std::move(region), kSelection);
  // x 100 is on the left side of both rectangles, so the newer one wins.
  EXPECT_EQ(list.TopmostAt({100, 150}), newer) << "both outlines pass here; the mosaic on top is never picked";
  // x 200 is the older rectangle's right side but lies inside the newer one, whose interior does
  // not pick.
  EXPECT_EQ(list.TopmostAt({200, 150}), older);
  // This point is inside both rectangles and on neither outline.
  EXPECT_EQ(list.TopmostAt({150, 150}), nullptr);
  Element* text = AddText(list, {10, 10, 60, 40}, {u"hi"}, "hi", 12, kRed, kSelection);
  EXPECT_EQ(list.TopmostAt({30, 30}), text) << "a text is picked anywhere in its box";
  // x 60 is the text box's right edge, which counts as outside it.
  EXPECT_EQ(list.TopmostAt({60, 30}), nullptr);
}

TEST(ElementTrackers, ShapesFollowTheirTrackers) {
  // Rectangle: moved, then dragged inside out by a corner.
  CRectangle rect({100, 100}, {200, 150}, 2, kRed);
  rect.SetBounds(kSelection);
  rect.tracker().Offset(10, 5);
  EXPECT_EQ(rect.drawn, (Rect{110, 105, 210, 155}));
  // Dragging the bottom-right corner from (210,155) past the top-left corner (110,105) to (50,60)
  // gives (110,105)-(50,60), which the element stores normalised.
  DragPlan plan = rect.tracker().BeginDrag(kHitBottomRight, {210, 155}, true, {1920, 1080});
  rect.tracker().DragTo(plan, {50, 60}, true);
  EXPECT_EQ(rect.drawn, (Rect{50, 60, 110, 105})) << "normalised";

  // Ellipse: the same, and its points follow the top-left corner.
  CCircle circle({100, 100}, {200, 150}, 2, kRed);
  circle.SetBounds(kSelection);
  circle.tracker().Offset(-20, 10);
  EXPECT_EQ(circle.drawn, (Rect{80, 110, 180, 160}));
  // start and end are the normalised corners after the offset (-20,10).
  EXPECT_EQ(circle.start, (Point{80, 110}));
  EXPECT_EQ(circle.end, (Point{180, 160}));
  plan = circle.tracker().BeginDrag(kHitBottomRight, {180, 160}, true, {1920, 1080});
  circle.tracker().DragTo(plan, {30, 40}, true);
  EXPECT_EQ(circle.drawn, (Rect{30, 40, 80, 110}));

  // Brush: the points follow the top-left corner only, even when a side band
  // changes the tracker's size.
  CBrush brush({{10, 20}, {40, 60}}, 2, kRed);
  brush.SetBounds(kSelection);
  // Dragging the left side from x 10 to x 4 moves the top-left corner by -6. The points are
  // shifted by that amount, not scaled, so (40,60) becomes (34,60) although the right edge stays
  // at 40.
  plan = brush.tracker().BeginDrag(kHitLeft, {10, 40}, true, {1920, 1080});
  brush.tracker().DragTo(plan, {4, 40}, true);
  EXPECT_EQ(brush.tracker().rect, (Rect{4, 20, 40, 60}));
  EXPECT_EQ(brush.points, (std::vector<Point>{{4, 20}, {34, 60}}));
  brush.tracker().Offset(1, 1);
  EXPECT_EQ(brush.points, (std::vector<Point>{{5, 21}, {35, 61}}));

  // Text: the layout box is the tracker's rectangle.
  CText text({10, 10, 60, 40}, {u"a"}, "a", 12, kRed);
  text.tracker().Offset(5, 0);
  EXPECT_EQ(text.layout, (Rect{15, 10, 65, 40}));

  // Arrow: both points follow the line tracker.
  CArrow arrow({10, 20}, {30, 40}, 2, kRed);
  arrow.tracker().Offset(3, 4);
  EXPECT_EQ(arrow.start, (Point{13, 24}));
  EXPECT_EQ(arrow.end, (Point{33, 44}));
}

// Only rectangles and ellipses get corner handles. The brush's tracker treats a press on its
// corner as a move.
TEST(ElementTrackers, HandlesOnlyForRectanglesAndEllipses) {
  ElementList list;
  auto* rect = static_cast<RectElement*>(AddRectangle(list, {100, 100}, {200, 200}, 2, kRed, kSelection));
  auto* circle = static_cast<RectElement*>(AddCircle(list, {100, 100}, {200, 200}, 2, kRed, kSelection));
  auto* brush = static_cast<RectElement*>(AddBrush(list, {{100, 100}, {200, 200}}, 2, kRed, kSelection));
  EXPECT_EQ(rect->tracker().HitTest({100, 100}), kHitTopLeft);
  EXPECT_EQ(circle->tracker().HitTest({100, 100}), kHitTopLeft);
  EXPECT_EQ(brush->tracker().HitTest({100, 100}), kHitMiddle) << "a corner of a handle-less tracker moves";
  // The brush's tracker box is (100,100)-(200,200). A point 3 pixels left of it still hits, while
  // 5 pixels left does not.
  EXPECT_TRUE(brush->HitTestTracker({97, 150}));
  EXPECT_FALSE(brush->HitTestTracker({95, 150}));
}

// An arrow key moves the element by the step, unless that would cross the selection's edge. In
// that case it moves only as far as the edge.
TEST(ElementArrowKeys, MovesStopFlushWithTheSelection) {
  struct Row {
    const char* name;
    int vk, step;
    Rect start, after;
  } rows[] = {
      {"right by the step", kVkRight, 2, {100, 100, 150, 150}, {102, 100, 152, 150}},
      {"right shrinks to the edge", kVkRight, 10, {100, 100, 395, 150}, {105, 100, 400, 150}},
      {"right at the edge stays", kVkRight, 1, {100, 100, 400, 150}, {100, 100, 400, 150}},
      {"left to 0", kVkLeft, 5, {3, 100, 150, 150}, {0, 100, 147, 150}},
      {"up", kVkUp, 1, {100, 100, 150, 150}, {100, 99, 150, 149}},
      {"down to the bottom", kVkDown, 20, {100, 100, 150, 290}, {100, 110, 150, 300}},
  };
  // Right by 10 from a right edge at 395 moves only 5, to 400. Left by 5 from x 3 moves 3. Down by
  // 20 from a bottom at 290 moves 10.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRectangle e({r.start.left, r.start.top}, {r.start.right, r.start.bottom}, 2, kRed);
    e.SetBounds(kSelection);
    // True for each arrow key, even when nothing can move.
    EXPECT_TRUE(e.OnArrowKey(r.vk, r.step));
    EXPECT_EQ(e.drawn, r.after);
  }
  CRectangle e({10, 10}, {20, 20}, 2, kRed);
  // Any key other than the four arrows returns false and is left to the caller.
  EXPECT_FALSE(e.OnArrowKey('A', 1)) << "other keys are not the element's";

  // A brush stroke that reaches past the selection is not pulled back.
  CBrush b({{-5, 10}, {20, 30}}, 2, kRed);
  b.SetBounds(kSelection);
  EXPECT_TRUE(b.OnArrowKey(kVkLeft, 1));
  EXPECT_EQ(b.points.front(), (Point{-5, 10}));
}

// An arrow's ends are points, so the outermost one must stay on a pixel inside the selection (x
// 399), not on the exclusive edge at 400.
TEST(ElementArrowKeys, ArrowEndsStayDraggable) {
  CArrow a({10, 50}, {395, 60}, 2, kRed);
  a.SetBounds(kSelection);
  EXPECT_TRUE(a.OnArrowKey(kVkRight, 10));
  EXPECT_EQ(a.end, (Point{399, 60})) << "the outermost point stops on the last column inside";
  // Right by 10 from x 395 is cut to 4, and the start moves the same 4, from x 10 to x 14.
  EXPECT_EQ(a.start, (Point{14, 50}));
  // An end on the limit's right edge would make BeginDrag refuse the line (see
  // RefusedDragsAndCancel in the line tracker test). Stopping at 399 keeps the arrow draggable.
  EXPECT_TRUE(a.tracker().TrackAllowed());
  EXPECT_TRUE(a.OnArrowKey(kVkUp, 100));
  // Up by 100 is cut to 50, the start's distance to the top, and the end moves up with it to y 10.
  EXPECT_EQ(a.start, (Point{14, 0}));
}

// Undo removes the newest element of any kind, and returns false once the list is empty.
TEST(UndoStack, NewestFirstUntilEmpty) {
  ElementList list;
  Element* r = AddRectangle(list, {1, 1}, {50, 50}, 2, kRed, kSelection);
  AddArrow(list, {1, 1}, {50, 50}, 2, kRed, kSelection);
  MosaicRegion region;
  region.AddPoint({10, 10}, 7);
  ASSERT_NE(AddMosaic(list, std::move(region), kSelection), nullptr);
  list.Select(r);
  EXPECT_TRUE(r->selected);
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(list.At(list.Size() - 1).kind, ElementKind::kArrow) << "the mosaic went first";
  ASSERT_TRUE(list.Undo());
  // Undoing elements other than the selected one keeps the selection.
  EXPECT_EQ(list.Selected(), r);
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(list.Selected(), nullptr) << "undoing the selected element forgets it";
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.Undo()) << "nothing to undo: the capture steps back instead";
}

TEST(UndoStack, SelectTakeAndClear) {
  ElementList list;
  Element* a = AddRectangle(list, {1, 1}, {50, 50}, 2, kRed, kSelection);
  Element* b = AddText(list, {10, 10, 60, 40}, {u"hi"}, "hi", 12, kRed, kSelection);
  // At most one element is selected, and selecting another one clears the previous element's flag.
  list.Select(a);
  list.Select(b);
  EXPECT_FALSE(a->selected);
  EXPECT_TRUE(b->selected);
  CRectangle stranger({1, 1}, {5, 5}, 2, kRed);
  // Selecting a pointer the list does not own drops the current selection and marks nothing.
  list.Select(&stranger);
  EXPECT_EQ(list.Selected(), nullptr) << "an element not in the list is never selected";
  EXPECT_FALSE(stranger.selected);

  list.Select(b);
  // Take hands ownership back out of the list and clears both the element's flag and the list's
  // selection.
  std::unique_ptr<Element> taken = list.Take(b);  // re-editing a text
  ASSERT_EQ(taken.get(), b);
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(list.Selected(), nullptr);
  EXPECT_EQ(list.Size(), 1u);
  // The element is no longer in the list, so a second Take finds nothing.
  EXPECT_EQ(list.Take(b), nullptr);
  list.Select(a);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Selected(), nullptr);
}

TEST(TextElement, LinesAndText) {
  CText t({10, 20, 110, 60}, {u"a", u"b", u"c"}, "a\nb\nc", 16, kRed);
  EXPECT_EQ(t.LineBox(0), (Rect{8, 20, 208, 60}));
  EXPECT_EQ(t.LineBox(2), (Rect{8, 52, 208, 92}));
  // The stored text is cut to at most 1023 bytes on a character boundary. 1020 'x' plus one
  // three-byte character is exactly 1023 bytes; the next character would make 1026.
  std::string longText(1020, 'x');
  longText += "\xE6\x88\xAA\xE5\x9B\xBE";  // two three-byte characters
  CText cut({0, 0, 10, 10}, {u"x"}, longText, 12, kRed);
  EXPECT_EQ(cut.text.size(), 1023u);
  EXPECT_EQ(cut.text.substr(1020), "\xE6\x88\xAA");
  // With 1021 'x' the first three-byte character would end at byte 1024, so it is dropped whole.
  std::string split(1021, 'x');
  split += "\xE6\x88\xAA\xE5\x9B\xBE";
  CText noHalf({0, 0, 10, 10}, {u"x"}, split, 12, kRed);
  EXPECT_EQ(noHalf.text, std::string(1021, 'x')) << "a character the limit would split is left out whole";
}

// PolylineChunks splits point indices into inclusive [first, last] ranges of at most 1025 points.
// Each range starts on the previous range's last index, so the drawn polylines meet. 2500 points
// give 0-1024, 1024-2048 and 2048-2499; one point gives {0,0}; no points gives none.
TEST(BrushStroke, LongStrokesSplitIntoJoinedPolylines) {
  using Chunks = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Row {
    const char* name;
    std::size_t count;
    Chunks chunks;
  } rows[] = {
      {"empty", 0, {}},
      {"one point", 1, {{0, 0}}},
      {"fits in one", 1025, {{0, 1024}}},
      {"one more starts a second", 1026, {{0, 1024}, {1024, 1025}}},
      {"three", 2500, {{0, 1024}, {1024, 2048}, {2048, 2499}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PolylineChunks(r.count), r.chunks);
  }
}

TEST(Drawing, PointsClampToTheSelection) {
  const Rect sel{100, 100, 300, 200};
  // A point left of the selection moves onto its left edge.
  EXPECT_EQ(ClampToSelection({50, 150}, sel), (Point{100, 150}));
  // Right and bottom are exclusive, so a point on them is pulled back one pixel, to (299,199).
  EXPECT_EQ(ClampToSelection({300, 200}, sel), (Point{299, 199}));
  EXPECT_EQ(ClampToSelection({150, 150}, sel), (Point{150, 150}));
}

}  // namespace
}  // namespace zc::core
