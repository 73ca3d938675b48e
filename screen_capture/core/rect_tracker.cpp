/*
 * Implements the tracker geometry. A process-wide handle size seeds each new tracker, and one
 * handle table drives both hit testing and handle placement. A drag runs in three steps: BeginDrag
 * fixes a DragPlan from the hit code and the pointer, DragTo applies that plan to each pointer
 * position (clamp to the confinement, move the following sides, enforce the minimum size), and
 * CancelDrag restores the plan's starting rectangle. Offset, CancelDrag and DragTo (when the
 * rectangle moved or on the final point) report through NotifyChanged. RectElementTracker only
 * changes which handles are offered.
 */
#include "core/rect_tracker.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/cursors.h"

namespace zc::core {

namespace {

// Read when each tracker is constructed, so a new value only reaches trackers created afterwards.
// Being atomic, it can be set on one thread and read on another without a data race.
std::atomic<int> g_handleSize{4};

// Indexed by hit code 0..7. Mid handles set centreX or centreY, so they move on one axis only. The
// swap columns give the mirrored handle: top-left (0) with a negative width becomes top-right (1),
// and with both sizes negative it becomes bottom-right (2).
const HandleInfo kHandles[8] = {
    {Side::kLeft, Side::kTop, false, false, 1, 3},      // 0 top-left
    {Side::kRight, Side::kTop, false, false, 0, 2},     // 1 top-right
    {Side::kRight, Side::kBottom, false, false, 3, 1},  // 2 bottom-right
    {Side::kLeft, Side::kBottom, false, false, 2, 0},   // 3 bottom-left
    {Side::kLeft, Side::kTop, true, false, 4, 6},       // 4 top
    {Side::kRight, Side::kTop, false, true, 7, 5},      // 5 right
    {Side::kLeft, Side::kBottom, true, false, 6, 4},    // 6 bottom
    {Side::kLeft, Side::kTop, false, true, 5, 7},       // 7 left
};

// In HitTestHandles, a point within this many pixels of a side of the frame line picks that side's
// code.
constexpr int kBand = 3;  // half width of the side bands of element trackers

// Gives a writable reference to one coordinate of the rectangle. kNone falls into the bottom case,
// so callers check for kNone first.
int& SideField(Rect& r, Side s) {
  switch (s) {
    case Side::kLeft: return r.left;
    case Side::kTop: return r.top;
    case Side::kRight: return r.right;
    default: return r.bottom;
  }
}

// The const_cast only reuses SideField: the value is returned by copy and r is never written.
int SideValue(const Rect& r, Side s) { return SideField(const_cast<Rect&>(r), s); }

// The moving side `s` put `min` away from the opposite side: on the side it
// was on when inverting is allowed and the size is negative, otherwise in
// the normal orientation (so a tracker that may not invert never does).
void PushSide(Rect& r, Side s, int min, bool allowInvert) {
  const int size = (s == Side::kLeft || s == Side::kRight) ? r.right - r.left : r.bottom - r.top;
  // Example: allowInvert is set, left = 10, right = 4 (size -6), min = 8, moving the left side.
  // The sign is -1, so left = 4 + 8 = 12, and the left side stays to the right of the right side.
  const int sign = (allowInvert && size < 0) ? -1 : 1;
  switch (s) {
    case Side::kLeft: r.left = r.right - sign * min; break;
    case Side::kRight: r.right = r.left + sign * min; break;
    case Side::kTop: r.top = r.bottom - sign * min; break;
    case Side::kBottom: r.bottom = r.top + sign * min; break;
    case Side::kNone: break;
  }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Applies the width swap first, then the height swap to that result. A mid handle swaps only along
// its own axis: top (4) becomes bottom (6) for a negative height and stays 4 for a negative width.
int SwapHitForInversion(int code, int width, int height) {
  if (!IsHandle(code)) return code;
  if (width < 0) code = kHandles[code].swapWidth;
  if (height < 0) code = kHandles[code].swapHeight;
  return code;
}

// A move reports left and top as the reference sides that DragTo offsets from. A centred handle
// leaves its centred axis at kNone.
void MovingSides(int code, Side* x, Side* y) {
  *x = Side::kNone;
  *y = Side::kNone;
  if (code == kHitMiddle) {
    *x = Side::kLeft;
    *y = Side::kTop;
    return;
  }
  if (!IsHandle(code)) return;
  const HandleInfo& h = kHandles[code];
  if (!h.centreX) *x = h.xSide;
  if (!h.centreY) *y = h.ySide;
}

void CRectTracker::SetProcessHandleSize(int size) {
  // Values out of range are ignored, not clamped.
  if (size >= 1 && size <= 32) g_handleSize = size;
}

int CRectTracker::ProcessHandleSize() { return g_handleSize; }

CRectTracker::CRectTracker() : CRectTracker(Rect{}, 0) {}

// The handle size is copied here, so the minimum is twice the process size at this moment: 8 x 8
// for the default 4.
CRectTracker::CRectTracker(const Rect& r, int s) : style(s), rect(r), handleSize(g_handleSize) {
  minSize = Size{2 * handleSize, 2 * handleSize};
}

CRectTracker::~CRectTracker() = default;

int CRectTracker::HandleSize() const { return handleSize; }

bool CRectTracker::ToolbarRect(Rect*) const { return false; }

void CRectTracker::NotifyChanged(const Rect&) {
  if (listener) listener->OnTrackerChanged(*this);
}

unsigned CRectTracker::HandleMask() const {
  if (!handlesEnabled) return 0;
  unsigned mask = 0xFF;
  const int size = HandleSize();
  // Bits 4 and 6 (0x50, the top and bottom mid handles) follow the width; bits 5 and 7 (0xA0)
  // follow the height. With size 4, a width of 16 gives 16 - 12 = 4 < 5, so the top and bottom
  // handles drop.
  if (std::abs(rect.Width()) - 3 * size < 5) mask &= ~0x50u;
  if (std::abs(rect.Height()) - 3 * size < 5) mask &= ~0xA0u;
  return mask;
}

void CRectTracker::ApplyMinimumSize(int code, Rect& r) const {
  // Only handle codes are checked, and an axis with no moving side keeps its size. Without
  // inversion a negative size counts as too small, so the side is pushed back into normal
  // orientation.
  if (!IsHandle(code)) return;
  Side xs, ys;
  MovingSides(code, &xs, &ys);
  if (xs != Side::kNone) {
    const int w = r.right - r.left;
    if ((allowInvert ? std::abs(w) : w) < minSize.cx) PushSide(r, xs, minSize.cx, allowInvert);
  }
  if (ys != Side::kNone) {
    const int h = r.bottom - r.top;
    if ((allowInvert ? std::abs(h) : h) < minSize.cy) PushSide(r, ys, minSize.cy, allowInvert);
  }
}

Rect CRectTracker::TrueRect() const {
  Rect r = Normalized(rect);
  // For the selection style 0x51 with size 4, the rectangle grows 3 pixels per side for the
  // outside handles and 1 more for the line: 4 in all.
  if (style & kResizeOutside) r = Inflated(r, HandleSize() - 1, HandleSize() - 1);
  if (style & (kSolidLine | kDottedLine)) r = Inflated(r, 1, 1);
  return r;
}

Rect CRectTracker::FrameRect() const { return Inflated(Normalized(rect), 1, 1); }

Rect CRectTracker::HandleRect(int code) const {
  const int size = HandleSize();
  Rect r = Normalized(rect);
  if (style & (kSolidLine | kDottedLine)) r = Inflated(r, 1, 1);
  if (style & kResizeOutside) {
    // With centred handles the growth is size - size/2 - 1; for size 4 that is 4 - 2 - 1 = 1.
    const int grow = (style & kHandlesCentred) ? size - size / 2 - 1 : size - 1;
    r = Inflated(r, grow, grow);
  }
  // An invalid code is placed as the top-left handle. Because the code is swapped by the
  // rectangle's signs, handle 0 of an inverted rectangle lands where the top-right or bottom-right
  // square is drawn.
  const HandleInfo& h = kHandles[SwapHitForInversion(IsHandle(code) ? code : kHitTopLeft, rect.Width(), rect.Height())];
  int x = h.xSide == Side::kRight ? r.right - size : r.left;
  int y = h.ySide == Side::kBottom ? r.bottom - size : r.top;
  // A centred handle sits midway along its side: x = left + (width - size) / 2.
  if (h.centreX) x = r.left + (r.Width() - size) / 2;
  if (h.centreY) y = r.top + (r.Height() - size) / 2;
  return Rect{x, y, x + size, y + size};
}

int CRectTracker::HitTestHandles(Point p) const {
  if (!TrueRect().Contains(p)) return kHitNothing;
  const unsigned mask = HandleMask();
  // Handles are tried in code order, so where squares overlap the lower code wins; a handle masked
  // out never hits.
  for (int i = kHitTopLeft; i < kHandleCount; ++i)
    if ((mask >> i & 1u) && HandleRect(i).Contains(p)) return i;
  if (!handlesEnabled) return kHitMiddle;
  Rect bar;
  // The toolbar test uses strict bounds, so a point on its edge gives 8. A tracker with a toolbar
  // never reports the side bands.
  if (ToolbarRect(&bar))
    return (p.x > bar.left && p.x < bar.right && p.y > bar.top && p.y < bar.bottom) ? kHitToolbar : kHitMiddle;
  // The bands are measured from the frame line (the normalised rectangle inflated by 1), kBand
  // pixels to either side.
  const Rect n = Inflated(Normalized(rect), 1, 1);
  const bool nearTop = std::abs(p.y - n.top) <= kBand, nearBottom = std::abs(p.y - n.bottom) <= kBand;
  const bool nearLeft = std::abs(p.x - n.left) <= kBand, nearRight = std::abs(p.x - n.right) <= kBand;
  int code = kHitMiddle;
  if ((nearTop || nearBottom) && (nearLeft || nearRight)) code = kHitMiddle;  // a corner moves
  else if (nearTop) code = kHitTop;
  else if (nearRight) code = kHitRight;
  else if (nearBottom) code = kHitBottom;
  else if (nearLeft) code = kHitLeft;
  return SwapHitForInversion(code, rect.Width(), rect.Height());
}

int CRectTracker::HitTest(Point p) const {
  if (!TrueRect().Contains(p)) return kHitNothing;
  if (style & kResizeOutside) return HitTestHandles(p);
  return kHitMiddle;
}

void CRectTracker::Offset(int dx, int dy) {
  const Rect old = rect;
  rect = Offsetted(rect, dx, dy);
  NotifyChanged(old);
}

int CRectTracker::CursorIndex(int hit, bool toolSelected) const {
  // Codes outside -1..8 give -1. For the middle with a tool selected, the custom cursor wins when
  // one is set, else the cross.
  if (hit < 0 || hit > kHitMiddle) return -1;
  if (hit == kHitMiddle) return toolSelected ? (customCursor ? customCursor : kCursorIndexCross) : kCursorIndexMove;
  if (toolSelected) return -1;
  // The cursor shows the direction on screen, so an inverted rectangle's
  // handle gets the cursor of the place it is drawn at.
  return SwapHitForInversion(hit, rect.Width(), rect.Height());
}

DragPlan CRectTracker::BeginDrag(int code, Point p, bool invert, Size screen) {
  DragPlan plan;
  if (code < 0 || code > kHitMiddle) return plan;
  allowInvert = invert;
  // A move works on the normalised rectangle, so the stored width and height are positive.
  if (code == kHitMiddle) rect = Normalized(rect);
  plan.code = code;
  plan.start = rect;
  plan.width = rect.Width();
  plan.height = rect.Height();
  // With limitToScreen set, the stored limit is overwritten by the screen on every drag.
  if (limitToScreen) limit = Rect{0, 0, screen.cx, screen.cy};
  plan.limit = limit;
  MovingSides(code, &plan.xSide, &plan.ySide);
  // The pointer's offset from each following side is kept, so the grabbed point stays under the
  // pointer.
  if (plan.xSide != Side::kNone) plan.dx = p.x - SideValue(rect, plan.xSide);
  if (plan.ySide != Side::kNone) plan.dy = p.y - SideValue(rect, plan.ySide);
  if (limit.IsEmpty()) {
    plan.ok = true;
    return plan;
  }
  if (code == kHitMiddle) {
    // For a move, the pointer range is the limit shrunk by the pointer's distance to each side,
    // keeping the whole rectangle inside. Example: limit 0..1000, rectangle 100..300, pointer at
    // 150 gives x in 50..850.
    Rect c{limit.left + p.x - rect.left, limit.top + p.y - rect.top, limit.right + p.x - rect.right,
           limit.bottom + p.y - rect.bottom};
    // A rectangle larger than the limit on one axis cannot move along it.
    if (c.right < c.left) c.left = c.right = p.x;
    if (c.bottom < c.top) c.top = c.bottom = p.y;
    if (c.left == c.right && c.top == c.bottom) return plan;  // collapsed to a point
    plan.confine = c;
  } else {
    // For a resize, the pointer itself is confined to the limit.
    plan.confine = limit;
  }
  plan.confined = true;
  plan.ok = true;
  return plan;
}

bool CRectTracker::DragTo(const DragPlan& plan, Point p, bool final) {
  if (!plan.ok) return false;
  // The pointer is confined by the system too; a point from elsewhere (an
  // injected one) still cannot take the rectangle past the limit.
  if (plan.confined) {
    p.x = Clamp(p.x, plan.confine.left, plan.confine.right);
    p.y = Clamp(p.y, plan.confine.top, plan.confine.bottom);
  }
  const Rect old = rect;
  Rect r = rect;
  // A move rebuilds right and bottom from the saved width and height, so the size never changes.
  if (plan.code == kHitMiddle) {
    r.left = p.x - plan.dx;
    r.top = p.y - plan.dy;
    r.right = r.left + plan.width;
    r.bottom = r.top + plan.height;
  } else {
    if (plan.xSide != Side::kNone) SideField(r, plan.xSide) = p.x - plan.dx;
    if (plan.ySide != Side::kNone) SideField(r, plan.ySide) = p.y - plan.dy;
  }
  // The minimum is applied after the sides move, so dragging past the opposite side either inverts
  // (allowInvert) or is held minSize from it.
  ApplyMinimumSize(plan.code, r);
  rect = r;
  // `final` forces a notification even with no change, so the button-up is always reported.
  if (r != old || final) {
    NotifyChanged(old);
    return true;
  }
  return false;
}

void CRectTracker::CancelDrag(const DragPlan& plan) {
  const Rect old = rect;
  // Notifies even when the rectangle was already at the start.
  rect = plan.start;
  NotifyChanged(old);
}

// The owner's fixed mask replaces the size-based one, so narrow element rectangles keep their mid
// handles.
unsigned RectElementTracker::HandleMask() const { return handlesEnabled ? ownerMask_ : 0; }

RectElementTracker::~RectElementTracker() = default;

}  // namespace zc::core
