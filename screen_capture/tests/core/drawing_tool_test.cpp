// The drawing tools: what a press, moves and a release make for each tool,
// what the preview shows meanwhile, and the area it covers.
#include <gtest/gtest.h>

#include <vector>

#include "core/drawing_tool.h"

namespace zc::core {

std::ostream& operator<<(std::ostream& os, const Rect& r);

namespace {

const Rect kSelection{100, 100, 500, 400};
const ColorRef kBlue = MakeColorRef(0, 0, 255);

ToolSettings Settings(int tool, int size = kSizeMiddle) {
  ToolSettings t;
  t.tool = tool;
  t.size = size;
  t.color = kBlue;
  return t;
}

// Press at the first point, move through the rest, release.
Element* Draw(DrawingTool& tool, ElementList& list, const std::vector<Point>& path) {
  tool.Press(path.front());
  for (size_t i = 1; i < path.size(); ++i) tool.Move(path[i]);
  return tool.Release(list);
}

TEST(DrawingTools, EachToolMakesItsElement) {
  struct Row {
    const char* name;
    int tool;
    std::vector<Point> path;
    ElementKind kind;
  } rows[] = {
      {"rectangle", kToolRectangle, {{150, 150}, {200, 180}, {250, 220}}, ElementKind::kRectangle},
      {"ellipse", kToolEllipse, {{150, 150}, {250, 220}}, ElementKind::kCircle},
      {"arrow", kToolArrow, {{150, 150}, {250, 220}}, ElementKind::kArrow},
      {"brush", kToolBrush, {{150, 150}, {160, 155}, {170, 170}}, ElementKind::kBrush},
      {"mosaic", kToolMosaic, {{150, 150}, {170, 160}}, ElementKind::kMosaic},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto tool = MakeDrawingTool(Settings(r.tool), 2, kSelection);
    ASSERT_NE(tool, nullptr);
    ElementList list;
    Element* e = Draw(*tool, list, r.path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, r.kind);
    EXPECT_FALSE(e->selected);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(&list.At(0), e);
    EXPECT_FALSE(tool->TextBoxAt().has_value());
  }
}

TEST(DrawingTools, ShapesTakePenWidthColourAndPoints) {
  ElementList list;
  // Pen width is size x scale; the end point is clamped into the selection.
  auto rect = MakeDrawingTool(Settings(kToolRectangle, kSizeBig), 2, kSelection);
  auto* r = static_cast<CRectangle*>(Draw(*rect, list, {{450, 350}, {900, 20}}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->penWidth, 12);
  EXPECT_EQ(r->argb, ArgbFromColorRef(kBlue));
  EXPECT_EQ(r->drawn, (Rect{450, 100, 499, 350}));
  EXPECT_EQ(r->tracker().limit, kSelection);

  auto arrow = MakeDrawingTool(Settings(kToolArrow, kSizeSmall), 1, kSelection);
  auto* a = static_cast<CArrow*>(Draw(*arrow, list, {{200, 200}, {0, 250}}));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->penWidth, 1);
  EXPECT_EQ(a->start, (Point{200, 200}));
  EXPECT_EQ(a->end, (Point{100, 250}));

  // A brush stroke keeps every point, unclamped.
  auto brush = MakeDrawingTool(Settings(kToolBrush), 1, kSelection);
  auto* b = static_cast<CBrush*>(Draw(*brush, list, {{120, 120}, {90, 130}, {140, 90}}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->points, (std::vector<Point>{{120, 120}, {90, 130}, {140, 90}}));

  // The mosaic's discs are as wide as the size asks.
  auto mosaic = MakeDrawingTool(Settings(kToolMosaic, kSizeSmall), 2, kSelection);
  auto* m = static_cast<CMosaic*>(Draw(*mosaic, list, {{200, 200}}));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->region.Bounds().Width(), MosaicDiscSize(kSizeSmall, 2));
  EXPECT_EQ(list.Size(), 4u);
}

TEST(DrawingTools, ClicksMakeNothing) {
  for (int t : {kToolRectangle, kToolEllipse, kToolArrow, kToolBrush}) {
    SCOPED_TRACE(t);
    auto tool = MakeDrawingTool(Settings(t), 1, kSelection);
    ElementList list;
    EXPECT_EQ(Draw(*tool, list, {{200, 200}}), nullptr);
    // Moved away and back: still nothing for the two-point shapes.
    if (t != kToolBrush) {
      EXPECT_EQ(Draw(*tool, list, {{200, 200}, {260, 260}, {200, 200}}), nullptr);
    }
    EXPECT_TRUE(list.Empty());
  }
  EXPECT_EQ(MakeDrawingTool(Settings(kToolNone), 1, kSelection), nullptr);
  EXPECT_EQ(MakeDrawingTool(Settings(99), 1, kSelection), nullptr);
}

TEST(DrawingTools, TextOpensABoxWhereThePressWas) {
  ElementList list;
  auto text = MakeDrawingTool(Settings(kToolText), 1, kSelection);
  EXPECT_FALSE(text->TextBoxAt().has_value());  // not pressed yet
  EXPECT_EQ(Draw(*text, list, {{220, 230}, {300, 300}}), nullptr);
  ASSERT_TRUE(text->TextBoxAt().has_value());
  EXPECT_EQ(*text->TextBoxAt(), (Point{220, 230}));
  EXPECT_EQ(text->Shape(), nullptr);
  // The press that closed an open box opens no new one.
  auto closing = MakeDrawingTool(Settings(kToolText), 1, kSelection, true);
  EXPECT_EQ(Draw(*closing, list, {{220, 230}}), nullptr);
  EXPECT_FALSE(closing->TextBoxAt().has_value());
  EXPECT_TRUE(list.Empty());
}

TEST(DrawingTools, PreviewIsTheElementSoFar) {
  auto rect = MakeDrawingTool(Settings(kToolRectangle), 1, kSelection);
  rect->Press(Point{150, 150});
  rect->Move(Point{200, 190});
  ASSERT_NE(rect->Shape(), nullptr);
  EXPECT_EQ(static_cast<const CRectangle*>(rect->Shape())->drawn, (Rect{150, 150, 200, 190}));
  rect->Move(Point{170, 160});  // shrinks again
  EXPECT_EQ(static_cast<const CRectangle*>(rect->Shape())->drawn, (Rect{150, 150, 170, 160}));
  EXPECT_EQ(rect->Extent(), rect->Shape()->PaintBounds());

  auto brush = MakeDrawingTool(Settings(kToolBrush), 1, kSelection);
  brush->Press(Point{150, 150});
  EXPECT_EQ(brush->Shape(), nullptr);  // one point draws nothing
  EXPECT_TRUE(brush->Extent().IsEmpty());
  brush->Move(Point{160, 170});
  ASSERT_NE(brush->Shape(), nullptr);
  EXPECT_EQ(static_cast<const CBrush*>(brush->Shape())->points.size(), 2u);

  auto mosaic = MakeDrawingTool(Settings(kToolMosaic), 1, kSelection);
  mosaic->Press(Point{150, 150});
  ASSERT_NE(mosaic->Shape(), nullptr);  // a press already paints a disc
  Rect first = mosaic->Extent();
  mosaic->Move(Point{250, 150});
  EXPECT_GT(mosaic->Extent().right, first.right);
  // A second drawing with the same object starts afresh.
  ElementList list;
  ASSERT_NE(mosaic->Release(list), nullptr);
  mosaic->Press(Point{300, 300});
  EXPECT_EQ(static_cast<const CMosaic*>(mosaic->Shape())->region.Bounds().left, 300);
}

// Every pixel a shape's outline holds lies in its paint bounds, so a repaint
// of those bounds leaves nothing of it behind.
TEST(ElementPaintBounds, HoldTheWholeOutline) {
  ElementList list;
  const Rect all{0, 0, 600, 500};
  std::vector<Element*> shapes = {
      AddRectangle(list, {200, 150}, {120, 110}, 6, kBlue, all),
      AddCircle(list, {120, 110}, {300, 260}, 4, kBlue, all),
      AddArrow(list, {150, 300}, {400, 120}, 3, kBlue, all),
      AddArrow(list, {400, 400}, {390, 402}, 8, kBlue, all),
      AddBrush(list, {{100, 100}, {140, 180}, {90, 200}, {300, 120}}, 5, kBlue, all),
  };
  for (Element* e : shapes) {
    ASSERT_NE(e, nullptr);
    Rect b = e->PaintBounds();
    int hits = 0;
    for (int y = 0; y < all.bottom; ++y)
      for (int x = 0; x < all.right; ++x) {
        if (!e->HitTestShape(Point{x, y})) continue;
        ++hits;
        ASSERT_TRUE(b.Contains(Point{x, y})) << static_cast<int>(e->kind) << " at " << x << "," << y << " " << b;
      }
    EXPECT_GT(hits, 0);
  }
  // Text: every line's box; mosaic: the region.
  Element* t = AddText(list, {100, 100, 160, 130}, {u"ab", u"cd"}, "ab\ncd", 15, kBlue, all);
  ASSERT_NE(t, nullptr);
  const auto* text = static_cast<CText*>(t);
  for (size_t i = 0; i < 2; ++i) {
    Rect line = text->LineBox(i);
    EXPECT_EQ(Intersection(line, t->PaintBounds()), line);
  }
  MosaicRegion region;
  region.AddPoint({50, 60}, 14);
  region.AddPoint({80, 60}, 14);
  Rect inside = region.Bounds();
  Element* m = AddMosaic(list, std::move(region), all);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Intersection(inside, m->PaintBounds()), inside);
}

}  // namespace
}  // namespace zc::core
