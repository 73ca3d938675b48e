// Layout engine: any container and children with pixel values in a sane
// range. One rectangle per child; hidden (and unselected tab) children get an
// empty one; sizes keep to their limits; a flow keeps its order without
// overlap; stretch children share exactly the room the fixed ones leave.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "skinkit/core/layout.h"

using namespace skinkit::core;

namespace {

// Sane values stay within this bound, and maximum limits go up to 99999.
constexpr int kMax = 20000;  // pixels; layouts are far smaller

// The four edges are drawn independently, so the rectangle can come out inverted.
Rect AnyRect(FuzzedDataProvider& p, int lo, int hi) {
  Rect r;
  r.left = p.ConsumeIntegralInRange(lo, hi);
  r.top = p.ConsumeIntegralInRange(lo, hi);
  r.right = p.ConsumeIntegralInRange(lo, hi);
  r.bottom = p.ConsumeIntegralInRange(lo, hi);
  return r;
}

}  // namespace

// Any numbers at all, as a hostile or mistyped skin may hold: no overflow
// (the sanitizers watch), one ordered rectangle per child, empty ones for
// hidden children.
void Wild(FuzzedDataProvider& p) {
  LayoutParams params;
  // Only kinds 0..3 are drawn.
  params.kind = static_cast<LayoutKind>(p.ConsumeIntegralInRange(0, 3));
  auto anyRect = [&p] {
    return Rect{p.ConsumeIntegral<int>(), p.ConsumeIntegral<int>(), p.ConsumeIntegral<int>(),
                p.ConsumeIntegral<int>()};
  };
  const Rect rc = anyRect();
  params.inset = anyRect();
  params.childPadding = p.ConsumeIntegral<int>();
  params.scroll = Size{p.ConsumeIntegral<int>(), p.ConsumeIntegral<int>()};
  params.scrollV = p.ConsumeBool();
  params.scrollH = p.ConsumeBool();
  params.selected = p.ConsumeIntegral<int>();
  // Every field may hold any int, so only invariants that hold without any range are checked.
  std::vector<LayoutItem> items(p.ConsumeIntegralInRange(0, 24));
  for (LayoutItem& it : items) {
    uint8_t flags = p.ConsumeIntegral<uint8_t>();
    it.visible = !(flags & 1);
    it.floating = flags & 2;
    // Anchoring is only set on a floating item.
    it.anchored = it.floating && (flags & 4);
    it.anchors = Anchors{p.ConsumeProbability<double>(), p.ConsumeProbability<double>(),
                         p.ConsumeProbability<double>(), p.ConsumeProbability<double>()};
    it.floatPos = anyRect();
    it.want = Size{p.ConsumeIntegral<int>(), p.ConsumeIntegral<int>()};
    it.minW = p.ConsumeIntegral<int>();
    it.maxW = p.ConsumeIntegral<int>();
    it.minH = p.ConsumeIntegral<int>();
    it.maxH = p.ConsumeIntegral<int>();
    it.padding = anyRect();
  }
  const LayoutResult res = LayoutChildren(rc, params, items);
  FUZZ_CHECK(res.rects.size() == items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const Rect& r = res.rects[i];
    if (!items[i].visible) FUZZ_CHECK(r == Rect{});
    // Even for wild input, every rectangle is ordered.
    FUZZ_CHECK(r.right >= r.left && r.bottom >= r.top);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  // An input whose first byte is 0xFF goes to the wild path and none of the sane checks below run.
  if (size > 0 && data[0] == 0xFF) {
    Wild(p);
    return 0;
  }
  LayoutParams params;
  params.kind = static_cast<LayoutKind>(p.ConsumeIntegralInRange(0, 3));
  Rect rc = AnyRect(p, -kMax, kMax);
  params.inset = AnyRect(p, 0, 200);
  params.childPadding = p.ConsumeIntegralInRange(0, 50);
  params.scroll = Size{p.ConsumeIntegralInRange(0, kMax), p.ConsumeIntegralInRange(0, kMax)};
  params.scrollV = p.ConsumeBool();
  params.scrollH = p.ConsumeBool();
  // The range -1..40 lets the selected index be negative or past the up to 40 items.
  params.selected = p.ConsumeIntegralInRange(-1, 40);

  std::vector<LayoutItem> items(p.ConsumeIntegralInRange(0, 40));
  for (LayoutItem& it : items) {
    uint8_t flags = p.ConsumeIntegral<uint8_t>();
    it.visible = !(flags & 1);
    it.floating = flags & 2;
    it.anchored = it.floating && (flags & 4);
    if (it.anchored) {
      it.anchors = Anchors{p.ConsumeProbability<double>(), p.ConsumeProbability<double>(),
                           p.ConsumeProbability<double>(), p.ConsumeProbability<double>()};
    }
    it.floatPos = AnyRect(p, -kMax, kMax);
    it.want = Size{p.ConsumeIntegralInRange(0, kMax), p.ConsumeIntegralInRange(0, kMax)};
    // Flags 8 and 16 zero one axis of want, which makes the item stretch in that direction.
    if (flags & 8) it.want.cx = 0;
    if (flags & 16) it.want.cy = 0;
    // Limits are set only with flag 32, with each maximum at or above its minimum, so a size
    // within them is always possible.
    if (flags & 32) {
      it.minW = p.ConsumeIntegralInRange(0, kMax);
      it.maxW = p.ConsumeIntegralInRange(it.minW, 99999);
      it.minH = p.ConsumeIntegralInRange(0, kMax);
      it.maxH = p.ConsumeIntegralInRange(it.minH, 99999);
    }
    it.padding = AnyRect(p, 0, 100);
  }

  const LayoutResult res = LayoutChildren(rc, params, items);
  FUZZ_CHECK(res.rects.size() == items.size());

  const bool vert = params.kind == LayoutKind::Vertical;
  const bool flowKind = vert || params.kind == LayoutKind::Horizontal;
  std::vector<size_t> flow;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& it = items[i];
    const Rect& r = res.rects[i];
    if (!it.visible) {
      FUZZ_CHECK(r == Rect{});
      continue;
    }
    if (it.floating) {
      FUZZ_CHECK(r.right >= r.left && r.bottom >= r.top);
      continue;
    }
    // An unselected tab child gets an empty rectangle, as a hidden one does.
    if (params.kind == LayoutKind::Tab && static_cast<int>(i) != params.selected) {
      FUZZ_CHECK(r == Rect{});
      continue;
    }
    FUZZ_CHECK(r.Width() >= it.minW && r.Width() <= it.maxW);
    FUZZ_CHECK(r.Height() >= it.minH && r.Height() <= it.maxH);
    flow.push_back(i);
  }
  // Only vertical and horizontal flows are checked for order and sharing, since overlay and tab
  // items do not follow one another.
  if (!flowKind || flow.empty()) return 0;

  // In order, without overlap, with the paddings between.
  long long stretchTotal = 0, fixedTotal = 0, gaps = 0;
  bool anyStretch = false, stretchUnlimited = true;
  for (size_t k = 0; k < flow.size(); ++k) {
    const LayoutItem& it = items[flow[k]];
    const Rect& r = res.rects[flow[k]];
    int want = vert ? it.want.cy : it.want.cx;
    int len = vert ? r.Height() : r.Width();
    // gaps collects every item's padding along the axis plus childPadding between neighbours. For
    // example, two items padded 2 top and 3 bottom with childPadding 4 give 5 + 5 + 4 = 14.
    gaps += vert ? it.padding.top + it.padding.bottom : it.padding.left + it.padding.right;
    if (k > 0) {
      gaps += params.childPadding;
      const LayoutItem& pi = items[flow[k - 1]];
      const Rect& pr = res.rects[flow[k - 1]];
      // Each item starts exactly where the previous one ends plus both paddings and childPadding.
      if (vert) FUZZ_CHECK(r.top == pr.bottom + pi.padding.bottom + params.childPadding + it.padding.top);
      else FUZZ_CHECK(r.left == pr.right + pi.padding.right + params.childPadding + it.padding.left);
    }
    if (want > 0) {
      fixedTotal += len;
    } else {
      anyStretch = true;
      stretchTotal += len;
      int mn = vert ? it.minH : it.minW, mx = vert ? it.maxH : it.maxW;
      // A stretch child counts as unlimited only when its limits are exactly 0 and 99999.
      if (mn != 0 || mx != 99999) stretchUnlimited = false;
    }
  }
  const Rect& last = res.rects[flow.back()];
  const LayoutItem& lastItem = items[flow.back()];
  const Rect& first = res.rects[flow.front()];
  const LayoutItem& firstItem = items[flow.front()];
  // The flow runs from the first item's outer edge to the last one's, paddings included, and the
  // content size along the axis must match that span.
  int flowStart = vert ? first.top - firstItem.padding.top : first.left - firstItem.padding.left;
  int flowEnd = vert ? last.bottom + lastItem.padding.bottom : last.right + lastItem.padding.right;
  FUZZ_CHECK((vert ? res.content.cy : res.content.cx) == flowEnd - flowStart);

  // Unlimited stretch children take exactly the room that is left.
  const int inner = vert ? std::max(0, rc.Height() - params.inset.top - params.inset.bottom)
                         : std::max(0, rc.Width() - params.inset.left - params.inset.right);
  // With an inner height of 100, 14 px of gaps and 30 px of fixed rows, the stretch children must
  // share exactly 56.
  const long long room = inner - gaps - fixedTotal;
  // The check is skipped when the fixed items already overflow the room or a stretch child has a
  // limit that could cut its share.
  if (anyStretch && stretchUnlimited && room >= 0 && room <= 99999) FUZZ_CHECK(stretchTotal == room);
  return 0;
}
