// Drawing, dragging and cursors of the annotation elements.
#include <objidl.h>
#include <gdiplus.h>

#include <cmath>
#include <vector>

#include "common/win/scoped.h"
#include "win/capture_globals.h"
#include "win/capture_helpers.h"
#include "win/capture_window.h"
#include "win/elements_win.h"

namespace zc {

namespace {

// Passes the 32-bit value through unchanged as a GDI+ ARGB, with alpha in the top byte.
Gdiplus::Color ColorOf(std::uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

void Prepare(Gdiplus::Graphics& g) {
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

// The shaft up to the head's base and the head as a filled triangle (4 pen
// widths long and wide), the shape of a filled adjustable arrow cap; drawn
// as a polygon since not every GDI+ draws custom caps.
void DrawArrowLine(Gdiplus::Graphics& g, core::Point a, core::Point b, int width, std::uint32_t argb) {
  // Equal end points give no direction for the head, so nothing is drawn.
  if (a == b) return;
  core::ArrowHead head = core::CArrow(a, b, width, 0).Head();
  // The shaft ends at the midpoint between the head's two back corners.
  Gdiplus::PointF base((head.left.x + head.right.x) / 2, (head.left.y + head.right.y) / 2);
  // Into the head by one pixel, so no seam shows between shaft and head.
  double dx = head.tip.x - base.X, dy = head.tip.y - base.Y;
  double len = std::sqrt(dx * dx + dy * dy);
  // Example: with the tip 10 px from the base, the base moves 1 px toward the tip; at a distance
  // of 1 px or less the nudge is skipped so the shaft cannot pass the tip.
  if (len > 1) {
    base.X += static_cast<Gdiplus::REAL>(dx / len);
    base.Y += static_cast<Gdiplus::REAL>(dy / len);
  }
  Gdiplus::Pen pen(ColorOf(argb), static_cast<Gdiplus::REAL>(width));
  g.DrawLine(&pen, Gdiplus::PointF(static_cast<Gdiplus::REAL>(a.x), static_cast<Gdiplus::REAL>(a.y)), base);
  Gdiplus::SolidBrush brush(ColorOf(argb));
  Gdiplus::PointF tri[3] = {Gdiplus::PointF(static_cast<Gdiplus::REAL>(head.tip.x), static_cast<Gdiplus::REAL>(head.tip.y)),
                            Gdiplus::PointF(static_cast<Gdiplus::REAL>(head.left.x), static_cast<Gdiplus::REAL>(head.left.y)),
                            Gdiplus::PointF(static_cast<Gdiplus::REAL>(head.right.x), static_cast<Gdiplus::REAL>(head.right.y))};
  g.FillPolygon(&brush, tri, 3);
}

void DrawPolyline(Gdiplus::Graphics& g, const std::vector<core::Point>& pts, int width, std::uint32_t argb,
                  bool chunked) {
  // Fewer than two points draw nothing.
  if (pts.size() < 2) return;
  Gdiplus::Pen pen(ColorOf(argb), static_cast<Gdiplus::REAL>(width));
  std::vector<Gdiplus::Point> gp;
  gp.reserve(pts.size());
  for (const core::Point& p : pts) gp.emplace_back(p.x, p.y);
  if (!chunked) {
    g.DrawLines(&pen, gp.data(), static_cast<INT>(gp.size()));
    return;
  }
  // Each chunk is an inclusive index range, so it draws last - first + 1 points; for example, (0,
  // 99) draws 100 points, and a chunk with last equal to first is skipped.
  for (auto [first, last] : core::PolylineChunks(gp.size())) {
    if (last > first) g.DrawLines(&pen, gp.data() + first, static_cast<INT>(last - first + 1));
  }
}

}  // namespace

namespace {

// Draws each kind of element with GDI+ (the mosaic straight into the pixels).
class ElementPainter : public core::ElementVisitor {
 public:
  // Holds references to the caller's views and rectangles, so it must not outlive the DrawElement
  // call that builds it.
  ElementPainter(HDC dc, const core::PixelView& target, const core::ConstPixelView& source, int cell,
                 const core::Rect& clip, bool inProgress, const core::Rect& area)
      : dc_(dc), target_(target), source_(source), cell_(cell), clip_(clip), inProgress_(inProgress), area_(area) {}

  void Visit(const core::CMosaic& m) override {
    // Finishes queued GDI drawing into the DIB before its pixels are written directly.
    GdiFlush();
    if (!core::ValidView(source_)) return;
    // Written straight into the pixels: only inside the area being repainted.
    const core::Rect clip = area_.IsEmpty() ? clip_ : core::Intersection(clip_, area_);
    if (!clip.IsEmpty()) core::PaintMosaic(source_, target_, m.region, cell_, clip);
  }
  void Visit(const core::CArrow& a) override {
    Gdiplus::Graphics g(dc_);
    Setup(g);
    DrawArrowLine(g, a.start, a.end, a.penWidth, a.argb);
  }
  void Visit(const core::CRectangle& r) override {
    Gdiplus::Graphics g(dc_);
    Setup(g);
    const std::vector<core::Rect> bands = core::OutlineBands(r.drawn, r.penWidth);
    if (!bands.empty()) {
      // Edges on whole pixels: the outline's own pixels, filled. GDI+ under
      // wine rasterises a stroked outline over all of its inside whatever
      // the clip, which made every drag step of a large rectangle slow.
      Gdiplus::SolidBrush brush(ColorOf(r.argb));
      for (const core::Rect& b : bands) g.FillRectangle(&brush, b.left, b.top, b.Width(), b.Height());
      return;
    }
    // Used when OutlineBands gives no bands: the outline is stroked with a pen instead.
    Gdiplus::Pen pen(ColorOf(r.argb), static_cast<Gdiplus::REAL>(r.penWidth));
    g.DrawRectangle(&pen, r.drawn.left, r.drawn.top, r.drawn.Width(), r.drawn.Height());
  }
  void Visit(const core::CCircle& c) override {
    Gdiplus::Graphics g(dc_);
    Setup(g);
    Gdiplus::Pen pen(ColorOf(c.argb), static_cast<Gdiplus::REAL>(c.penWidth));
    g.DrawEllipse(&pen, c.drawn.left, c.drawn.top, c.drawn.Width(), c.drawn.Height());
  }
  void Visit(const core::CBrush& b) override {
    Gdiplus::Graphics g(dc_);
    Setup(g);
    // A stroke still being drawn may be longer than one polyline may be.
    DrawPolyline(g, b.points, b.penWidth, b.argb, inProgress_);
  }
  void Visit(const core::CText& t) override {
    Gdiplus::Graphics g(dc_);
    Setup(g);
    Gdiplus::Font font(TextFontFamily(), static_cast<Gdiplus::REAL>(t.fontSize), Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush(ColorOf(t.argb));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    for (size_t i = 0; i < t.lines.size(); ++i) {
      // Each line is drawn in its own box from LineBox, so the line positions come from the
      // element rather than from GDI+.
      core::Rect box = t.LineBox(i);
      Gdiplus::RectF rf(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(box.top),
                        static_cast<Gdiplus::REAL>(box.Width()), static_cast<Gdiplus::REAL>(box.Height()));
      std::wstring line(t.lines[i].begin(), t.lines[i].end());
      while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
      g.DrawString(line.c_str(), static_cast<INT>(line.size()), &font, rf, nullptr, &brush);
    }
  }

 private:
  HDC dc_;
  const core::PixelView& target_;
  const core::ConstPixelView& source_;
  int cell_;
  const core::Rect& clip_;
  bool inProgress_;
  const core::Rect& area_;  // empty: the whole frame

  // Anti-aliased, and kept inside the area being repainted.
  void Setup(Gdiplus::Graphics& g) const {
    Prepare(g);
    if (!area_.IsEmpty()) g.SetClip(Gdiplus::Rect(area_.left, area_.top, area_.Width(), area_.Height()));
  }
};

}  // namespace

void DrawElement(HDC dc, const core::Element& e, const core::PixelView& target, const core::ConstPixelView& source,
                 int cell, const core::Rect& clip, bool inProgress, const core::Rect& area) {
  ElementPainter painter(dc, target, source, cell, clip, inProgress, area);
  // Accept calls the Visit overload that matches the element's kind.
  e.Accept(painter);
}

void DrawElementTracker(HDC dc, const core::Element& e) {
  // AsRectElement and AsLineElement are called on a non-const element, hence the const_cast; the
  // results are only read.
  if (const core::RectElement* r = const_cast<core::Element&>(e).AsRectElement()) {
    DrawTracker(dc, r->tracker());
    return;
  }
  if (const core::LineElement* l = const_cast<core::Element&>(e).AsLineElement()) {
    const core::KLineTracker& t = l->tracker();
    zq::ScopedBrush brush(CreateSolidBrush(static_cast<COLORREF>(t.handleColor)));
    // Line elements get filled handles at their two ends only, in the tracker's handle colour;
    // other kinds of element draw no tracker.
    for (int code : {core::KLineTracker::kHitStart, core::KLineTracker::kHitEnd}) {
      RECT r = ToRECT(t.HandleRect(code));
      FillRect(dc, &r, brush);
    }
  }
}

namespace {

// The drag of a line element; true unless cancelled.
bool TrackLine(core::KLineTracker& t, HWND wnd, POINT p) {
  int code = t.HitTest(core::Point{p.x, p.y});
  // A press that misses the line and its handles starts no drag.
  if (code < 0) return false;
  core::LineDragPlan plan = t.BeginDrag(code, core::Point{p.x, p.y});
  if (!plan.ok) return false;
  HWND holder = GetCapture();
  // Refuses to drag while another window holds the mouse capture.
  if (holder && holder != wnd) return false;
  RECT clip;
  // The pointer is confined to the plan's limit converted to screen coordinates, or to the window
  // when the plan sets no limit.
  if (!plan.confine.IsEmpty()) {
    clip = ConfineToScreen(plan.confine);
  } else {
    GetWindowRect(wnd, &clip);
  }
  bool cancelled = false;
  DragHandlers handlers;
  // A cancelled drag restores the line through the plan and makes the function return false.
  handlers.cancel = [&] {
    t.CancelDrag(plan);
    cancelled = true;
  };
  handlers.pointer = [&](POINT q, bool) {
    // Repaints only when DragTo reports that the line changed.
    if (t.DragTo(plan, core::Point{q.x, q.y})) InvalidateRect(wnd, nullptr, FALSE);
  };
  RunDragLoop(wnd, &clip, handlers);
  // Returns true whenever the drag was not cancelled, even if the pointer never moved.
  return !cancelled;
}

}  // namespace

bool TrackElement(core::Element& e, HWND wnd, POINT p, bool allowInvert) {
  if (core::RectElement* r = e.AsRectElement()) return Track(r->tracker(), wnd, p, allowInvert);
  if (core::LineElement* l = e.AsLineElement()) return TrackLine(l->tracker(), wnd, p);
  // Elements that are neither rectangle elements nor line elements cannot be dragged.
  return false;
}

bool ElementSetCursor(const core::Element& e, HWND wnd, UINT hitArea) {
  core::Element& m = const_cast<core::Element&>(e);
  if (core::RectElement* r = m.AsRectElement()) return TrackerSetCursor(r->tracker(), wnd, hitArea, false);
  if (core::LineElement* l = m.AsLineElement()) {
    // Line elements set a cursor only over the client area; elsewhere the caller chooses the
    // cursor.
    if (hitArea != HTCLIENT) return false;
    POINT p = PointerInCapture();
    int hit = l->tracker().HitTest(core::Point{p.x, p.y});
    // End points get the horizontal resize cursor and the line itself the move cursor; a miss
    // returns false and leaves the cursor to the caller.
    if (hit == core::KLineTracker::kHitStart || hit == core::KLineTracker::kHitEnd) {
      SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
      return true;
    }
    if (hit == core::KLineTracker::kHitLine) {
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      return true;
    }
  }
  return false;
}

}  // namespace zc
