/*
 * Implements the annotation elements: hit-test and paint-bound geometry, the rectangle-tracked and
 * line-tracked families, the six shapes, the owning element list and the factories. A factory
 * builds an element, sets its tracker limit to the selection through Append and pushes it onto the
 * list. Each element registers itself as its tracker's listener, and its OnTrackerChanged copies
 * the tracker's new geometry into the fields that are drawn and hit-tested. The list keeps a raw
 * pointer to the selected element, so every path that removes an element clears that pointer when
 * it names the removed one.
 */
#include "core/elements.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/capture_state.h"
#include "core/text_box.h"

namespace zc::core {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Projects p onto line AB and clamps the parameter to [0,1], so the nearest point stays on the
// segment. A zero-length segment uses t = 0, giving the distance to A; for example, p (3,4) and A
// = B = (0,0) give 5.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Uses the signs of the three edge cross products: the point is inside or on an edge unless the
// signs are mixed, so either winding order of a, b, c works.
bool InTriangle(const PointF& a, const PointF& b, const PointF& c, double x, double y) {
  const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
  const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// The base centre lies 4 widths back from the tip along the unit direction, with the corners 2
// widths to either side. Example: start (0,0), end (10,0), width 1 give base (6,0), left (6,2) and
// right (6,-2).
ArrowHead HeadOf(Point start, Point end, int width) {
  ArrowHead h;
  h.tip = PointF{double(end.x), double(end.y)};
  const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // A zero-length arrow has no direction, so the head collapses to the tip instead of dividing by
  // zero.
  if (len == 0) {
    h.left = h.right = h.tip;
    return h;
  }
  const double ux = dx / len, uy = dy / len;
  const double bx = end.x - 4.0 * width * ux, by = end.y - 4.0 * width * uy;
  h.left = PointF{bx - 2.0 * width * uy, by + 2.0 * width * ux};
  h.right = PointF{bx + 2.0 * width * uy, by - 2.0 * width * ux};
  return h;
}

// The raw pointer is taken before ownership moves into the list, and the limit is set before the
// element is added.
template <typename T, typename... Args>
Element* Append(ElementList& list, const Rect& selection, Args&&... args) {
  auto e = std::make_unique<T>(std::forward<Args>(args)...);
  e->SetBounds(selection);
  Element* raw = e.get();
  list.Add(std::move(e));
  return raw;
}

// Pen half width plus a pixel of anti-aliasing on each side, and one more
// for rounding of the pen's centre line.
int PenMargin(int width) { return std::max(width, 1) / 2 + 2; }

// Right and bottom equal the extreme coordinates themselves, not one past them.
Rect BoxOf(const std::vector<Point>& points) {
  if (points.empty()) return Rect{};
  Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

}  // namespace

// ---- outline hits ------------------------------------------------------------

bool HitRectangleOutline(const Rect& r, int width, Point p) {
  // Hit when inside the rectangle grown by half the pen width but not strictly inside the
  // rectangle shrunk by it. Example: rect (0,0,10,10) with width 2 hits at (1,5) and misses at
  // (2,5).
  const Rect n = Normalized(r);
  const double half = std::max(width, 1) / 2.0;
  const double x = p.x, y = p.y;
  const bool outer = x >= n.left - half && x <= n.right + half && y >= n.top - half && y <= n.bottom + half;
  const bool inner = x > n.left + half && x < n.right - half && y > n.top + half && y < n.bottom - half;
  return outer && !inner;
}

bool HitEllipseOutline(const Rect& r, int width, Point p) {
  const Rect n = Normalized(r);
  const double half = std::max(width, 1) / 2.0;
  // Cheap rejection outside the box grown by half the width plus a pixel, before any flattening.
  if (p.x < n.left - half - 1 || p.x > n.right + half + 1 || p.y < n.top - half - 1 || p.y > n.bottom + half + 1)
    return false;
  const double a = n.Width() / 2.0, b = n.Height() / 2.0;
  const double cx = n.left + a, cy = n.top + b;
  const double big = std::max(a, b);
  // Flattened so that no chord strays more than 0.25 pixels from the curve.
  int segments = 8;
  // A chord spanning angle θ strays big·(1−cos(θ/2)) from a circle of radius big; setting that to
  // 0.25 gives θ/2 = acos(1−0.25/big). Example: big 100 gives 45 segments.
  if (big > 0.25) segments = static_cast<int>(std::ceil(kPi / std::acos(1.0 - 0.25 / big)));
  segments = std::clamp(segments, 8, 4096);
  // The walk starts at angle 0, the rightmost point, and returns there at i == segments, closing
  // the outline.
  double px = cx + a, py = cy;
  for (int i = 1; i <= segments; ++i) {
    const double t = 2 * kPi * i / segments;
    const double qx = cx + a * std::cos(t), qy = cy + b * std::sin(t);
    if (DistanceToSegment(p.x, p.y, px, py, qx, qy) <= half) return true;
    px = qx;
    py = qy;
  }
  return false;
}

bool HitPolylineOutline(const std::vector<Point>& points, int width, Point p) {
  const double half = std::max(width, 1) / 2.0;
  // A single point is tested as a disc of half the pen width; an empty vector never hits, because
  // the loop does not run.
  if (points.size() == 1) return DistanceToSegment(p.x, p.y, points[0].x, points[0].y, points[0].x, points[0].y) <= half;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (DistanceToSegment(p.x, p.y, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y) <= half) return true;
  return false;
}

bool HitArrowOutline(Point start, Point end, int width, Point p) {
  // A zero-length arrow is never hit, which also keeps len nonzero for the divisions below.
  if (start == end) return false;
  const double half = std::max(width, 1) / 2.0;
  const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double vx = double(p.x) - start.x, vy = double(p.y) - start.y;
  const double along = (vx * dx + vy * dy) / len;
  // along is p's projection onto the shaft and across its perpendicular distance, both in pixels.
  const double across = std::fabs(dx * vy - dy * vx) / len;
  if (along >= 0 && along <= len && across <= half) return true;  // the shaft, flat ends
  const ArrowHead h = HeadOf(start, end, std::max(width, 1));
  return InTriangle(h.tip, h.left, h.right, p.x, p.y);
}

// Neighbouring chunks share their boundary point, so the stroke shows no gap. Example: count 5
// with maxPoints 3 gives [0,2] and [2,4]; one point gives [0,0], and zero points give no chunks.
std::vector<std::pair<std::size_t, std::size_t>> PolylineChunks(std::size_t count, std::size_t maxPoints) {
  std::vector<std::pair<std::size_t, std::size_t>> chunks;
  if (count == 0) return chunks;
  if (count == 1) {
    chunks.emplace_back(0, 0);
    return chunks;
  }
  // With fewer than 2, last would not move past first and the loop would not advance.
  maxPoints = std::max<std::size_t>(maxPoints, 2);
  for (std::size_t first = 0; first + 1 < count;) {
    const std::size_t last = std::min(first + maxPoints - 1, count - 1);
    chunks.emplace_back(first, last);
    first = last;
  }
  return chunks;
}

Point ClampToSelection(Point p, const Rect& selection) {
  const Rect s = Normalized(selection);
  // Example: selection (10,10,100,50) maps (200,5) to (99,10).
  return Point{std::max(s.left, std::min(p.x, s.right - 1)), std::max(s.top, std::min(p.y, s.bottom - 1))};
}

bool IsBlankLine(const std::u16string& line) {
  // An empty string is blank too, since all_of holds for an empty range.
  return std::all_of(line.begin(), line.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
}

// ---- element families --------------------------------------------------------

Element::~Element() = default;

RectElement::RectElement(ElementKind kind, unsigned handleMask)
    : Element(kind), tracker_(handleMask) {
  tracker_.style = CRectTracker::kElementStyle;
  tracker_.color = kElementTrackerColor;
  tracker_.minSize = Size{kElementTrackerMinSize, kElementTrackerMinSize};
  // The tracker is not held to the screen; SetBounds later gives it the selection as its limit.
  tracker_.limitToScreen = false;
  // The tracker reports drags back to this element through listener.
  tracker_.listener = this;
}

// Clears the tracker's pointer back to this element, which is being destroyed.
RectElement::~RectElement() { tracker_.listener = nullptr; }

void RectElement::SetBounds(const Rect& limit) { tracker_.limit = limit; }

bool RectElement::HitTestTracker(Point p) const { return tracker_.HitTest(p) != kHitNothing; }

bool RectElement::OnArrowKey(int vk, int step) {
  ArrowKey key;
  if (!ArrowKeyFromVirtualKey(vk, &key)) return false;
  // The limit is only applied once one has been set, meaning it is non-empty.
  const Point d = NudgeOffset(Normalized(tracker_.rect), key, step, tracker_.limit, !tracker_.limit.IsEmpty());
  if (d.x || d.y) tracker_.Offset(d.x, d.y);
  // Any arrow key counts as handled, even when the element is already at the limit and does not
  // move.
  return true;
}

LineElement::LineElement(ElementKind kind) : Element(kind) {
  tracker_.handleColor = kElementTrackerColor;
  tracker_.listener = this;
}

LineElement::~LineElement() { tracker_.listener = nullptr; }

void LineElement::SetBounds(const Rect& limit) { tracker_.limit = limit; }

bool LineElement::HitTestTracker(Point p) const { return tracker_.HitTest(p) != -1; }

bool LineElement::OnArrowKey(int vk, int step) {
  ArrowKey key;
  if (!ArrowKeyFromVirtualKey(vk, &key)) return false;
  // Points must stay inside the limit (or the line could no longer be
  // dragged), so the outermost point may reach right - 1 and bottom - 1.
  const Rect& l = tracker_.limit;
  const Rect bounds{l.left, l.top, l.right - 1, l.bottom - 1};
  const Point d = NudgeOffset(RectFromPoints(tracker_.start, tracker_.end), key, step, bounds, !l.IsEmpty());
  if (d.x || d.y) tracker_.Offset(d.x, d.y);
  return true;
}

// ---- the six shapes ----------------------------------------------------------

CArrow::CArrow(Point s, Point e, int w, ColorRef color)
    : LineElement(ElementKind::kArrow), start(s), end(e), penWidth(w), argb(ArgbFromColorRef(color)) {
  // The tracker starts on the arrow's own points; OnTrackerChanged copies later changes back.
  tracker_.start = s;
  tracker_.end = e;
}

bool CArrow::HitTestShape(Point p) const { return HitArrowOutline(start, end, penWidth, p); }

void CArrow::OnTrackerChanged(KLineTracker& t) {
  start = t.start;
  end = t.end;
}

ArrowHead CArrow::Head() const { return HeadOf(start, end, penWidth); }

Rect CArrow::PaintBounds() const {
  const ArrowHead h = Head();
  Rect box = RectFromPoints(start, end);
  // The tip is end, already inside the box, so only the two base corners widen it, rounded
  // outward.
  for (const PointF& p : {h.left, h.right}) {
    box.left = std::min(box.left, static_cast<int>(std::floor(p.x)));
    box.top = std::min(box.top, static_cast<int>(std::floor(p.y)));
    box.right = std::max(box.right, static_cast<int>(std::ceil(p.x)));
    box.bottom = std::max(box.bottom, static_cast<int>(std::ceil(p.y)));
  }
  const int m = PenMargin(penWidth);
  // Grown by the pen margin, with right and bottom one further so they are exclusive.
  return Rect{box.left - m, box.top - m, box.right + m + 1, box.bottom + m + 1};
}

CCircle::CCircle(Point s, Point e, int w, ColorRef color)
    : RectElement(ElementKind::kCircle, 0xFF), start(s), end(e), penWidth(w), argb(ArgbFromColorRef(color)),
      drawn(RectFromPoints(s, e)) {
  tracker_.rect = drawn;
}

Rect CCircle::PaintBounds() const {
  const int m = PenMargin(penWidth);
  return Inflated(Normalized(drawn), m, m);
}

bool CCircle::HitTestShape(Point p) const { return HitEllipseOutline(drawn, penWidth, p); }

void CCircle::OnTrackerChanged(CRectTracker& t) {
  // An ellipse dragged inside out is drawn in the normalised rectangle, as
  // the tracker shows it.
  const Rect n = Normalized(t.rect);
  // The shift between the new top-left corner and the old one moves start and end, while drawn
  // takes the tracker's full size.
  const int dx = n.left - drawn.left, dy = n.top - drawn.top;
  start = Point{start.x + dx, start.y + dy};
  end = Point{end.x + dx, end.y + dy};
  drawn = n;
}

CRectangle::CRectangle(Point s, Point e, int w, ColorRef color)
    : RectElement(ElementKind::kRectangle, 0xFF), start(s), end(e), penWidth(w), argb(ArgbFromColorRef(color)),
      drawn(RectFromPoints(s, e)) {
  tracker_.rect = drawn;
}

Rect CRectangle::PaintBounds() const {
  const int m = PenMargin(penWidth);
  return Inflated(Normalized(drawn), m, m);
}

bool CRectangle::HitTestShape(Point p) const { return HitRectangleOutline(drawn, penWidth, p); }

void CRectangle::OnTrackerChanged(CRectTracker& t) { drawn = Normalized(t.rect); }

CBrush::CBrush(std::vector<Point> pts, int w, ColorRef color)
    : RectElement(ElementKind::kBrush, 0), points(std::move(pts)), penWidth(w), argb(ArgbFromColorRef(color)) {
  if (!points.empty()) tracker_.rect = BoxOf(points);
  // The rectangle is recorded so the next tracker change can be turned into an offset for every
  // point.
  lastTracker = tracker_.rect;
}

Rect CBrush::PaintBounds() const {
  if (points.empty()) return Rect{};
  // A sharp turn's mitred join reaches up to 10 half widths (the pen's
  // miter limit) past its point.
  const int m = 5 * std::max(penWidth, 1) + 2;
  const Rect box = BoxOf(points);
  return Rect{box.left - m, box.top - m, box.right + m + 1, box.bottom + m + 1};
}

bool CBrush::HitTestShape(Point p) const { return HitPolylineOutline(points, penWidth, p); }

void CBrush::OnTrackerChanged(CRectTracker& t) {
  // Only the top-left shift is applied, so resizing the tracker moves the stroke but does not
  // scale it.
  const int dx = t.rect.left - lastTracker.left, dy = t.rect.top - lastTracker.top;
  for (Point& p : points) p = Point{p.x + dx, p.y + dy};
  lastTracker = t.rect;
}

CText::CText(const Rect& l, std::vector<std::u16string> ls, std::string t, int size, ColorRef color)
    : RectElement(ElementKind::kText, 0), fontSize(size), argb(ArgbFromColorRef(color)), layout(Normalized(l)),
      text(TruncateUtf8(t, kMaxTextBytes)), lines(std::move(ls)) {
  tracker_.rect = layout;
}

bool CText::HitTestShape(Point p) const { return layout.Contains(p); }

void CText::OnTrackerChanged(CRectTracker& t) { layout = Normalized(t.rect); }

Rect CText::PaintBounds() const {
  if (lines.empty()) return Rect{};
  Rect box = LineBox(0);
  // Spans from the first line's top to the last line's bottom; every line box is 100 pixels wider
  // than the layout.
  box.bottom = LineBox(lines.size() - 1).bottom;
  return Inflated(box, 2, 2);
}

Rect CText::LineBox(std::size_t i) const {
  const int top = layout.top + static_cast<int>(i) * fontSize;
  return Rect{layout.left - 2, top, layout.left - 2 + layout.Width() + 100, top + layout.Height()};
}

CMosaic::CMosaic(MosaicRegion r) : RectElement(ElementKind::kMosaic, 0), region(std::move(r)) {}

Rect CMosaic::PaintBounds() const {
  if (region.Empty()) return Rect{};
  // One pixel beyond the region's bounds on each side.
  return Inflated(region.Bounds(), 1, 1);
}

// ---- the list ----------------------------------------------------------------

void ElementList::Add(std::unique_ptr<Element> e) {
  if (!e) return;
  // Forced off, so no element enters the list marked selected while selected_ points elsewhere.
  e->selected = false;
  items_.push_back(std::move(e));
}

bool ElementList::Undo() {
  if (items_.empty()) return false;
  // Cleared first, so selected_ never points at the element the pop destroys.
  if (selected_ == items_.back().get()) selected_ = nullptr;
  items_.pop_back();
  return true;
}

void ElementList::Clear() {
  selected_ = nullptr;
  items_.clear();
}

Element* ElementList::TopmostAt(Point p) const {
  // Searched newest first, so the element drawn on top wins; mosaics never match.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->HitTestShape(p)) return it->get();
  return nullptr;
}

// Ownership moves to the caller; a pointer not in the list gives null and leaves the list
// unchanged.
std::unique_ptr<Element> ElementList::Take(Element* e) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != e) continue;
    if (selected_ == e) selected_ = nullptr;
    e->selected = false;
    std::unique_ptr<Element> out = std::move(*it);
    items_.erase(it);
    return out;
  }
  return nullptr;
}

void ElementList::Select(Element* e) {
  // Unselecting first means a null pointer, or one not in the list, leaves nothing selected.
  Unselect();
  if (!e) return;
  for (const auto& item : items_) {
    if (item.get() == e) {
      e->selected = true;
      selected_ = e;
      return;
    }
  }
}

void ElementList::Unselect() {
  if (selected_) selected_->selected = false;
  selected_ = nullptr;
}

// ---- factories ---------------------------------------------------------------

Element* AddRectangle(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection) {
  if (start == end) return nullptr;
  return Append<CRectangle>(list, selection, start, end, width, color);
}

Element* AddCircle(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection) {
  if (start == end) return nullptr;
  return Append<CCircle>(list, selection, start, end, width, color);
}

Element* AddArrow(ElementList& list, Point start, Point end, int width, ColorRef color, const Rect& selection) {
  if (start == end) return nullptr;
  return Append<CArrow>(list, selection, start, end, width, color);
}

Element* AddBrush(ElementList& list, std::vector<Point> points, int width, ColorRef color, const Rect& selection) {
  if (points.size() < 2) return nullptr;
  return Append<CBrush>(list, selection, std::move(points), width, color);
}

Element* AddText(ElementList& list, const Rect& layout, std::vector<std::u16string> lines, std::string text,
                 int fontSize, ColorRef color, const Rect& selection) {
  // all_of over no lines is true, so an empty lines vector also adds nothing.
  if (Normalized(layout).IsEmpty() || std::all_of(lines.begin(), lines.end(), IsBlankLine)) return nullptr;
  return Append<CText>(list, selection, layout, std::move(lines), std::move(text), fontSize, color);
}

Element* AddMosaic(ElementList& list, MosaicRegion region, const Rect& selection) {
  if (region.Empty()) return nullptr;
  return Append<CMosaic>(list, selection, std::move(region));
}

}  // namespace zc::core
