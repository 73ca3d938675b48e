/*
 * MakeDrawingTool picks one of four tool classes from the tool number, turning the size setting
 * into a pen width or a mosaic disc size. Each tool collects state from Press and Move, offers
 * Shape as the preview, and on Release passes the collected data to the matching Add factory,
 * which appends the element to the list. The text tool is the exception: it adds nothing and only
 * reports where a text box should open.
 */
#include "core/drawing_tool.h"

#include <utility>
#include <vector>

namespace zc::core {

DrawingTool::~DrawingTool() = default;

// Derived from the preview element, so the rectangle matches exactly what Shape would paint; a
// tool with no preview gives an empty rectangle.
Rect DrawingTool::Extent() const {
  const Element* e = Shape();
  return e ? e->PaintBounds() : Rect{};
}

namespace {

// Rectangle, ellipse and arrow: two points, the second kept inside the
// selection.
using AddTwoPointShape = Element* (*)(ElementList&, Point, Point, int, ColorRef, const Rect&);

// T is used only for the preview; the element that is kept comes from add_, so MakeDrawingTool
// must pair each T with its own factory.
template <typename T>
class TwoPointTool : public DrawingTool {
 public:
  TwoPointTool(AddTwoPointShape add, int width, ColorRef color, const Rect& selection)
      : add_(add), width_(width), color_(color), selection_(selection) {}
  void Press(Point p) override {
    // The press point is kept as given and only later points are clamped, so the press must
    // already lie inside the selection.
    start_ = current_ = p;
    shape_.reset();
  }
  void Move(Point p) override {
    current_ = ClampToSelection(p, selection_);
    // Dropping the cached preview makes the next Shape call rebuild it from the new end point.
    shape_.reset();
  }
  Element* Release(ElementList& list) override { return add_(list, start_, current_, width_, color_, selection_); }
  const Element* Shape() const override {
    // Built lazily and cached in a mutable member, so repeated paints between moves reuse one
    // object. When start == end a preview still exists, although Release then adds nothing.
    if (!shape_) shape_ = std::make_unique<T>(start_, current_, width_, color_);
    return shape_.get();
  }

 private:
  AddTwoPointShape add_;
  int width_;
  ColorRef color_;
  Rect selection_;
  Point start_, current_;
  mutable std::unique_ptr<T> shape_;
};

class BrushTool : public DrawingTool {
 public:
  BrushTool(int width, ColorRef color, const Rect& selection)
      : stroke_({}, width, color), width_(width), color_(color), selection_(selection) {}
  // Restarts the stroke with the press point, discarding anything left from an earlier drawing.
  void Press(Point p) override { stroke_.points.assign(1, p); }
  // Moves are stored unclamped; the factory limits only the element's tracker to the selection.
  void Move(Point p) override { stroke_.points.push_back(p); }
  Element* Release(ElementList& list) override {
    // The points are moved into the factory, leaving the stroke empty, so Shape returns null until
    // the next Press.
    return AddBrush(list, std::move(stroke_.points), width_, color_, selection_);
  }
  // A single point is not previewed, matching AddBrush, which rejects fewer than two points.
  const Element* Shape() const override { return stroke_.points.size() < 2 ? nullptr : &stroke_; }

 private:
  CBrush stroke_;  // the points so far (its tracker is not used while drawing)
  int width_;
  ColorRef color_;
  Rect selection_;
};

class MosaicTool : public DrawingTool {
 public:
  MosaicTool(int disc, const Rect& selection) : region_(MosaicRegion()), disc_(disc), selection_(selection) {}
  void Press(Point p) override {
    // A fresh region per press, so a second drawing does not add to the first.
    region_.region = MosaicRegion();
    region_.region.AddPoint(p, disc_);
  }
  void Move(Point p) override { region_.region.AddPoint(p, disc_); }
  // The region is moved into the factory; AddMosaic adds nothing when it is empty.
  Element* Release(ElementList& list) override { return AddMosaic(list, std::move(region_.region), selection_); }
  const Element* Shape() const override { return region_.region.Empty() ? nullptr : &region_; }

 private:
  CMosaic region_;
  int disc_;
  Rect selection_;
};

// The text tool draws nothing: the release opens a text box where the
// button went down.
class TextTool : public DrawingTool {
 public:
  // opensBox is false when the starting press committed an open text box, so that click opens no
  // new one.
  explicit TextTool(bool opensBox) : opensBox_(opensBox) {}
  void Press(Point p) override {
    at_ = p;
    pressed_ = true;
  }
  void Move(Point) override {}
  Element* Release(ElementList&) override { return nullptr; }
  const Element* Shape() const override { return nullptr; }
  std::optional<Point> TextBoxAt() const override {
    // No box before any press, even when opensBox_ is true.
    if (!opensBox_ || !pressed_) return std::nullopt;
    return at_;
  }

 private:
  bool opensBox_;
  bool pressed_ = false;
  Point at_;
};

}  // namespace

std::unique_ptr<DrawingTool> MakeDrawingTool(const ToolSettings& tool, int scale, const Rect& selection,
                                             bool pressClosedTextBox) {
  // One pen width, computed from the size setting and the scale, serves every pen tool; the mosaic
  // uses its own disc size instead.
  const int width = PenWidth(tool.size, scale);
  switch (tool.tool) {
    case kToolRectangle:
      return std::make_unique<TwoPointTool<CRectangle>>(AddRectangle, width, tool.color, selection);
    case kToolEllipse:
      return std::make_unique<TwoPointTool<CCircle>>(AddCircle, width, tool.color, selection);
    case kToolArrow:
      return std::make_unique<TwoPointTool<CArrow>>(AddArrow, width, tool.color, selection);
    case kToolBrush:
      return std::make_unique<BrushTool>(width, tool.color, selection);
    case kToolMosaic:
      return std::make_unique<MosaicTool>(MosaicDiscSize(tool.size, scale), selection);
    case kToolText:
      return std::make_unique<TextTool>(!pressClosedTextBox);
    default:
      // The caller must check for null here.
      return nullptr;
  }
}

}  // namespace zc::core
