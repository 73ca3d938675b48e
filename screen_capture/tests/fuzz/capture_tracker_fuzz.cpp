// Tracker geometry for any rectangle, style, handle size and pointer: hit
// codes stay in range and agree with the true rectangle, offered handle
// squares lie inside it, corner codes come only from offered squares, a
// disabled tracker only moves, the minimum size holds after it is applied,
// and a move with a limit keeps a fitting rectangle inside it at its size.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "core/line_tracker.h"
#include "core/rect_tracker.h"
#include "fuzz_check.h"

using namespace zc::core;

namespace {

class FuzzTracker : public CRectTracker {
 public:
  bool hasBar = false;
  Rect bar;
  bool ToolbarRect(Rect* out) const override {
    if (hasBar) *out = bar;
    return hasBar;
  }
};

constexpr int kSpan = 5000;

Rect AnyRect(FuzzedDataProvider& p) {
  Rect r;
  r.left = p.ConsumeIntegralInRange(-kSpan, kSpan);
  r.top = p.ConsumeIntegralInRange(-kSpan, kSpan);
  r.right = p.ConsumeIntegralInRange(-kSpan, kSpan);
  r.bottom = p.ConsumeIntegralInRange(-kSpan, kSpan);
  return r;
}

Point AnyPoint(FuzzedDataProvider& p) {
  return Point{p.ConsumeIntegralInRange(-2 * kSpan, 2 * kSpan), p.ConsumeIntegralInRange(-2 * kSpan, 2 * kSpan)};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  FuzzTracker t;
  // The styles in use (selection 0x51, elements 0x52, text box 0) and their neighbours.
  t.style = p.PickValueInArray({0x00, 0x01, 0x02, 0x11, 0x12, 0x51, 0x52});
  t.handleSize = p.ConsumeIntegralInRange(1, 32);
  t.rect = AnyRect(p);
  t.handlesEnabled = p.ConsumeBool();
  t.hasBar = p.ConsumeBool();
  t.bar = AnyRect(p);
  t.minSize = Size{p.ConsumeIntegralInRange(0, 64), p.ConsumeIntegralInRange(0, 64)};
  t.allowInvert = p.ConsumeBool();

  const Rect trueRect = t.TrueRect();
  FUZZ_CHECK(trueRect.left <= trueRect.right && trueRect.top <= trueRect.bottom);
  const unsigned mask = t.HandleMask();
  FUZZ_CHECK(mask <= 0xFF);
  FUZZ_CHECK(t.handlesEnabled || mask == 0);
  if (t.style & CRectTracker::kResizeOutside)
    for (int i = 0; i < 8; ++i)
      if (mask >> i & 1u) FUZZ_CHECK(Inside(t.HandleRect(i), trueRect));

  for (int n = 0; n < 16 && p.remaining_bytes() > 0; ++n) {
    const Point pt = AnyPoint(p);
    const int hit = t.HitTest(pt);
    FUZZ_CHECK(hit >= -1 && hit <= 9);
    FUZZ_CHECK((hit == -1) == !trueRect.Contains(pt));
    if (hit == 9) FUZZ_CHECK(t.hasBar && t.handlesEnabled);
    if (!t.handlesEnabled) FUZZ_CHECK(hit == -1 || hit == 8);
    if (hit >= 0 && hit <= 3) {
      // A corner code only from an offered square, drawn where that corner is on screen.
      FUZZ_CHECK(mask >> hit & 1u);
      FUZZ_CHECK(t.HandleRect(hit).Contains(pt));
    }
    const int cursor = t.CursorIndex(hit, p.ConsumeBool());
    FUZZ_CHECK(cursor >= -1 && cursor <= 13);
  }

  // The minimum size, for every code, on any rectangle.
  for (int code = -1; code <= 9; ++code) {
    Rect r = AnyRect(p);
    t.ApplyMinimumSize(code, r);
    Side xs, ys;
    MovingSides(code, &xs, &ys);
    if (code < 0 || code > 7) continue;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (xs != Side::kNone) FUZZ_CHECK((t.allowInvert ? std::abs(w) : w) >= t.minSize.cx);
    if (ys != Side::kNone) FUZZ_CHECK((t.allowInvert ? std::abs(h) : h) >= t.minSize.cy);
  }

  // A move limited to the screen (or a limit) keeps a fitting rectangle inside, at its size.
  t.rect = Normalized(AnyRect(p));
  const Size screen{p.ConsumeIntegralInRange(1, 2 * kSpan), p.ConsumeIntegralInRange(1, 2 * kSpan)};
  t.limitToScreen = p.ConsumeBool();
  t.limit = Normalized(AnyRect(p));
  const DragPlan plan = t.BeginDrag(kHitMiddle, AnyPoint(p), t.allowInvert, screen);
  if (plan.ok) {
    const bool fits = Inside(plan.start, plan.limit);
    for (int n = 0; n < 8 && p.remaining_bytes() > 0; ++n) {
      t.DragTo(plan, AnyPoint(p), n == 7);
      FUZZ_CHECK(t.rect.Width() == plan.width && t.rect.Height() == plan.height);
      if (fits && !plan.limit.IsEmpty()) FUZZ_CHECK(Inside(t.rect, plan.limit));
    }
    t.CancelDrag(plan);
    FUZZ_CHECK(t.rect == plan.start);
  }

  // Line tracker: codes in range; a drag never takes a point out of the limit.
  KLineTracker line;
  line.start = AnyPoint(p);
  line.end = AnyPoint(p);
  line.limit = Normalized(AnyRect(p));
  line.tolerance = p.ConsumeIntegralInRange(0, 40);
  const int lh = line.HitTest(AnyPoint(p));
  FUZZ_CHECK(lh == -1 || lh == 0 || lh == 2 || lh == 8);
  const LineDragPlan lp = line.BeginDrag(p.PickValueInArray({0, 2, 8}), AnyPoint(p));
  if (lp.ok && !line.limit.IsEmpty()) {
    for (int n = 0; n < 8 && p.remaining_bytes() > 0; ++n) {
      line.DragTo(lp, AnyPoint(p));
      FUZZ_CHECK(line.limit.Contains(line.start) && line.limit.Contains(line.end));
    }
  }
  return 0;
}
