#pragma once
// The annotation elements: their data, geometry, picking and tracker rules,
// and the element list that doubles as the undo stack. Drawing is the glue's
// (it switches on the kind); everything it needs to draw is here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/line_tracker.h"
#include "core/mosaic.h"
#include "core/rect_tracker.h"

namespace zc::core {

// Element kinds (stored in the `kind` field).
enum class ElementKind : int { kArrow = 1, kCircle = 2, kRectangle = 3, kBrush = 4, kText = 5, kMosaic = 6 };

// Colour of every element tracker (RGB 0,173,255) and its minimum size.
constexpr ColorRef kElementTrackerColor = MakeColorRef(0, 173, 255);
constexpr int kElementTrackerMinSize = 8;

class RectElement;
class LineElement;
class CArrow;
class CCircle;
class CRectangle;
class CBrush;
class CText;
class CMosaic;

// What is done with each kind of element (drawing, in the glue).
class ElementVisitor {
 public:
  virtual ~ElementVisitor() = default;
  virtual void Visit(const CArrow& e) = 0;
  virtual void Visit(const CCircle& e) = 0;
  virtual void Visit(const CRectangle& e) = 0;
  virtual void Visit(const CBrush& e) = 0;
  virtual void Visit(const CText& e) = 0;
  virtual void Visit(const CMosaic& e) = 0;
};

class Element {
 public:
  explicit Element(ElementKind kind) : kind(kind) {}
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element();

  // Whether `p` lies on the shape (outline hit, or inside a text's box).
  virtual bool HitTestShape(Point p) const = 0;
  // Sets the tracker's limit (the selection).
  virtual void SetBounds(const Rect& limit) = 0;
  // The tracker's hit code at `p` is not -1.
  virtual bool HitTestTracker(Point p) const = 0;
  // Arrow keys move the element by `step`, reduced to what is left to the
  // limit on that side. Returns false for other keys.
  virtual bool OnArrowKey(int vk, int step) = 0;
  // Hands the element to the visitor's method of its kind.
  virtual void Accept(ElementVisitor& v) const = 0;
  // Every pixel drawing the shape may touch (pen, joins, anti-aliasing),
  // without its tracker.
  virtual Rect PaintBounds() const = 0;

  virtual RectElement* AsRectElement() { return nullptr; }
  virtual LineElement* AsLineElement() { return nullptr; }

  bool selected = false;
  const ElementKind kind;
};

// Elements tracked by a rectangle (rectangle, ellipse, brush, text, mosaic).
class RectElement : public Element, public CRectTracker::CRectTrackerListener {
 public:
  RectElement(ElementKind kind, unsigned handleMask);
  ~RectElement() override;
  void SetBounds(const Rect& limit) override;
  bool HitTestTracker(Point p) const override;
  bool OnArrowKey(int vk, int step) override;
  RectElement* AsRectElement() override { return this; }
  RectElementTracker& tracker() { return tracker_; }
  const RectElementTracker& tracker() const { return tracker_; }

 protected:
  RectElementTracker tracker_;
};

// Elements tracked by a line (the arrow).
class LineElement : public Element, public KLineTracker::CLineTrackerListener {
 public:
  explicit LineElement(ElementKind kind);
  ~LineElement() override;
  void SetBounds(const Rect& limit) override;
  bool HitTestTracker(Point p) const override;
  bool OnArrowKey(int vk, int step) override;
  LineElement* AsLineElement() override { return this; }
  KLineTracker& tracker() { return tracker_; }
  const KLineTracker& tracker() const { return tracker_; }

 protected:
  KLineTracker tracker_;
};

// The arrow head: a filled triangle whose tip is the line's end, 4 pen
// widths long and 4 pen widths wide.
struct ArrowHead {
  PointF tip, left, right;
};

class CArrow : public LineElement {
 public:
  CArrow(Point start, Point end, int penWidth, ColorRef color);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override;
  void OnTrackerChanged(KLineTracker& t) override;  // copies the tracker's points
  ArrowHead Head() const;

  Point start, end;
  int penWidth;
  std::uint32_t argb;
};

class CCircle : public RectElement {
 public:
  CCircle(Point start, Point end, int penWidth, ColorRef color);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override;  // outline of the ellipse in `drawn`
  // drawn = tracker rectangle, normalised; start and end follow the top-left corner.
  void OnTrackerChanged(CRectTracker& t) override;

  Point start, end;
  int penWidth;
  std::uint32_t argb;
  Rect drawn;
};

class CRectangle : public RectElement {
 public:
  CRectangle(Point start, Point end, int penWidth, ColorRef color);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override;  // outline of `drawn`
  void OnTrackerChanged(CRectTracker& t) override;  // drawn = tracker rectangle, normalised

  Point start, end;
  int penWidth;
  std::uint32_t argb;
  Rect drawn;
};

class CBrush : public RectElement {
 public:
  CBrush(std::vector<Point> points, int penWidth, ColorRef color);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override;  // outline of the polyline
  // Every point follows the tracker's top-left corner; the rectangle is remembered.
  void OnTrackerChanged(CRectTracker& t) override;

  std::vector<Point> points;
  int penWidth;
  std::uint32_t argb;
  Rect lastTracker;
};

class CText : public RectElement {
 public:
  CText(const Rect& layout, std::vector<std::u16string> lines, std::string text, int fontSize,
        ColorRef color);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override;  // inside the layout rectangle
  void OnTrackerChanged(CRectTracker& t) override;  // layout = tracker rectangle
  // Box of line i: (left - 2, top + i x font size, width right - left + 100, height bottom - top).
  Rect LineBox(std::size_t i) const;

  int fontSize;  // pixels (text size x s)
  std::uint32_t argb;
  Rect layout;
  std::string text;                  // the whole text, UTF-8
  std::vector<std::u16string> lines;
};

class CMosaic : public RectElement {
 public:
  explicit CMosaic(MosaicRegion region);
  void Accept(ElementVisitor& v) const override { v.Visit(*this); }
  Rect PaintBounds() const override;
  bool HitTestShape(Point p) const override { return false; }  // never picked
  bool OnArrowKey(int vk, int step) override { return false; }

  MosaicRegion region;
};

// The elements in drawing order (oldest first), owning; also the undo stack.
class ElementList {
 public:
  // Appends; the element stays unselected.
  void Add(std::unique_ptr<Element> e);
  // Removes and destroys the newest element (forgetting the selection if it
  // was that one). False when the list was empty.
  bool Undo();
  // Destroys every element and forgets the selection.
  void Clear();
  // The newest element whose shape holds `p`, or null.
  Element* TopmostAt(Point p) const;
  // Takes `e` out of the list without destroying it (re-editing a text).
  std::unique_ptr<Element> Take(Element* e);

  Element* Selected() const { return selected_; }
  // Selects `e` (which must be in the list), unselecting the previous one.
  void Select(Element* e);
  void Unselect();

  bool Empty() const { return items_.empty(); }
  std::size_t Size() const { return items_.size(); }
  Element& At(std::size_t i) const { return *items_[i]; }

 private:
  std::vector<std::unique_ptr<Element>> items_;
  Element* selected_ = nullptr;
};

// Factories called when the button goes up. Each appends a new, unselected
// element limited to `selection` and returns it, or returns null and adds
// nothing: rectangle, ellipse and arrow when end == start; brush with fewer
// than 2 points; text with an empty rectangle or only blank lines; mosaic
// with an empty region.
Element* AddRectangle(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection);
Element* AddCircle(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection);
Element* AddArrow(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection);
Element* AddBrush(ElementList& list, std::vector<Point> points, int width, ColorRef color, const Rect& selection);
Element* AddText(ElementList& list, const Rect& layout, std::vector<std::u16string> lines, std::string text,
                 int fontSize, ColorRef color, const Rect& selection);
Element* AddMosaic(ElementList& list, MosaicRegion region, const Rect& selection);

// Whether a line is blank: empty, or nothing but line breaks.
bool IsBlankLine(const std::u16string& line);

// Outline tests of the shapes, `width` the pen width: within width/2 of the
// outline (ellipse flattened at 0.25 pixels).
bool HitRectangleOutline(const Rect& r, int width, Point p);
bool HitEllipseOutline(const Rect& r, int width, Point p);
bool HitPolylineOutline(const std::vector<Point>& points, int width, Point p);
// The arrow's shaft (flat ends) or its head.
bool HitArrowOutline(Point start, Point end, int width, Point p);

// A long stroke drawn as successive polylines of at most `maxPoints` points,
// each starting at the last point of the previous one: [first, last] index
// pairs (inclusive).
std::vector<std::pair<std::size_t, std::size_t>> PolylineChunks(std::size_t count, std::size_t maxPoints = 1025);

// The point clamped to the selection while a shape is drawn
// (left <= x <= right - 1, top <= y <= bottom - 1).
Point ClampToSelection(Point p, const Rect& selection);

}  // namespace zc::core
