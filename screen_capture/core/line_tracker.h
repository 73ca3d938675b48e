#pragma once
// The tracker of line elements (the arrow): two end handles and the line
// between them, with its hit test and drag rules. The glue adds the mouse
// capture, the pointer confinement and the modal loop.
#include "core/geometry.h"

namespace zc::core {

struct LineDragPlan {
  bool ok = false;  // false: the drag must not start
  int code = -1;    // 0 start handle, 2 end handle, 8 the whole line
  Point start, end; // the points before the drag
  Point pointer;    // where the button went down
  Rect confine;     // where the pointer may go (empty: the window's client area)
};

class KLineTracker {
 public:
  class CLineTrackerListener {
   public:
    virtual ~CLineTrackerListener() = default;
    virtual void OnTrackerChanged(KLineTracker& tracker) {}
  };

  // Hit codes: the same numbers as the rectangle tracker's corners and middle.
  static constexpr int kHitStart = 0, kHitEnd = 2, kHitLine = 8, kHitNone = -1;

  KLineTracker() = default;
  KLineTracker(const KLineTracker&) = delete;
  KLineTracker& operator=(const KLineTracker&) = delete;

  // The handle square centred on the start (code 0) or end (code 2) point.
  Rect HandleRect(int code) const;
  // 0 on the start handle, 2 on the end handle, 8 within the tolerance of
  // the line, -1 elsewhere. A zero-length line never hits as a line.
  int HitTest(Point p) const;
  // Moves both points and tells the listener.
  void Offset(int dx, int dy);
  // Both points inside the limit (or no limit): only then may a drag start.
  bool TrackAllowed() const;
  // Plan for a drag with code 0, 2 or 8 from pointer `p`; ok == false when
  // the code is another or TrackAllowed() fails.
  LineDragPlan BeginDrag(int code, Point p) const;
  // Pointer at `p`: moves the start, the end or both by the pointer's travel
  // when both points stay inside the limit, then tells the listener. Returns
  // whether the points changed.
  bool DragTo(const LineDragPlan& plan, Point p);
  // Esc or right button: both points restored, listener told.
  void CancelDrag(const LineDragPlan& plan);

  Point start, end;
  int handleWidth = 8, handleHeight = 8;
  ColorRef handleColor = MakeColorRef(0, 173, 255);
  int tolerance = 10;
  Rect limit;  // empty: none
  CLineTrackerListener* listener = nullptr;
};

// Whether `p` lies within `tolerance` of the segment a-b (see KLineTracker::HitTest).
bool NearSegment(Point a, Point b, Point p, int tolerance);

}  // namespace zc::core
