/*
 * Hit testing and dragging for a two-point line. A drag is a BeginDrag plan, kept by the caller,
 * followed by DragTo calls and perhaps CancelDrag. DragTo always adds the pointer's total travel
 * to the plan's starting points, so the moves do not accumulate.
 */
#include "core/line_tracker.h"

#include <algorithm>

namespace zc::core {

bool NearSegment(Point a, Point b, Point p, int tolerance) {
  if (a == b) return false;
  const Rect box = RectFromPoints(a, b);
  const bool inWide = ContainsInclusive(Rect{box.left - tolerance, box.top, box.right + tolerance, box.bottom}, p);
  const bool inTall = ContainsInclusive(Rect{box.left, box.top - tolerance, box.right, box.bottom + tolerance}, p);
  // Cheap rejection first: the segment's box widened by the tolerance either sideways or
  // lengthways; a point outside both is too far.
  if (!inWide && !inTall) return false;
  // Projection and distance, squared to stay exact: 0 <= d.v <= |d|^2 and
  // (d x v)^2 <= tolerance^2 |d|^2.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double vx = double(p.x) - a.x, vy = double(p.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  const double dot = dx * vx + dy * vy;
  // A dot outside 0..len2 puts the foot of the perpendicular beyond an end. Example: a (0,0), b
  // (10,0), p (5,3), tolerance 10 give dot 50, len2 100, cross 30, and 900 <= 10000 hits.
  if (dot < 0 || dot > len2) return false;
  const double cross = dx * vy - dy * vx;
  return cross * cross <= double(tolerance) * tolerance * len2;
}

Rect KLineTracker::HandleRect(int code) const {
  const Point c = code == kHitStart ? start : end;
  const int x = c.x - handleWidth / 2, y = c.y - handleHeight / 2;
  return Rect{x, y, x + handleWidth, y + handleHeight};
}

int KLineTracker::HitTest(Point p) const {
  // The start handle is tested first, so it wins where the two handles overlap.
  if (HandleRect(kHitStart).Contains(p)) return kHitStart;
  if (HandleRect(kHitEnd).Contains(p)) return kHitEnd;
  if (NearSegment(start, end, p, tolerance)) return kHitLine;
  return kHitNone;
}

void KLineTracker::Offset(int dx, int dy) {
  start = Point{start.x + dx, start.y + dy};
  end = Point{end.x + dx, end.y + dy};
  if (listener) listener->OnTrackerChanged(*this);
}

bool KLineTracker::TrackAllowed() const {
  return limit.IsEmpty() || (limit.Contains(start) && limit.Contains(end));
}

LineDragPlan KLineTracker::BeginDrag(int code, Point p) const {
  LineDragPlan plan;
  if ((code != kHitStart && code != kHitEnd && code != kHitLine) || !TrackAllowed()) return plan;
  plan.ok = true;
  plan.code = code;
  plan.start = start;
  plan.end = end;
  plan.pointer = p;
  if (!limit.IsEmpty()) {
    plan.confine = limit;
    if (code == kHitLine) {
      // Both points must stay inside: the limit seen from each of them.
      plan.confine = Intersection(plan.confine, Offsetted(limit, p.x - start.x, p.y - start.y));
      plan.confine = Intersection(plan.confine, Offsetted(limit, p.x - end.x, p.y - end.y));
    }
  }
  return plan;
}

bool KLineTracker::DragTo(const LineDragPlan& plan, Point p) {
  if (!plan.ok) return false;
  const int tx = p.x - plan.pointer.x, ty = p.y - plan.pointer.y;
  Point ns = start, ne = end;
  if (plan.code == kHitStart || plan.code == kHitLine) ns = Point{plan.start.x + tx, plan.start.y + ty};
  if (plan.code == kHitEnd || plan.code == kHitLine) ne = Point{plan.end.x + tx, plan.end.y + ty};
  bool changed = false;
  // A move that would put either point outside the limit keeps the old points. The listener is
  // still told, and false is returned.
  if (limit.IsEmpty() || (limit.Contains(ns) && limit.Contains(ne))) {
    changed = ns != start || ne != end;
    start = ns;
    end = ne;
  }
  if (listener) listener->OnTrackerChanged(*this);
  return changed;
}

void KLineTracker::CancelDrag(const LineDragPlan& plan) {
  start = plan.start;
  end = plan.end;
  if (listener) listener->OnTrackerChanged(*this);
}

}  // namespace zc::core
