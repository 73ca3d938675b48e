/*
 * Computes the rectangles of a container's children and the size of the content they fill. Every
 * input coordinate is first cut to ±2^24, and each item passes through Sane, so the later
 * arithmetic stays within int. Floating items are placed from their own position or anchors. The
 * remaining visible items then flow by the container's kind: stacked on one origin (overlay, or
 * only the selected one for tabs), or in a row or column whose main-axis sizes come from
 * Distribute. LayoutTree repeats this top down over a LayoutNode tree, and each node's computed
 * rect becomes the area for its children.
 */
#include "skinkit/core/layout.h"

#include <algorithm>

namespace skinkit::core {
namespace {

// Coordinates and sizes from layouts may be absurd (hostile or mistyped
// skins): sums are done in 64 bits and results cut to this range, so no
// arithmetic overflows and rectangles stay ordered.
constexpr long long kCoordLimit = 1 << 24;
// 1 << 24 is 16777216, so Cut(20000000) yields 16777216 and Cut(-20000000) yields -16777216.
int Cut(long long v) { return static_cast<int>(std::max(-kCoordLimit, std::min(v, kCoordLimit))); }
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Shares `space` along the main axis among items. fixed[i] > 0 is kept; the
// others split what is left equally, within their min/max. Items that hit a
// limit are fixed at it and the rest is shared again.
std::vector<int> Distribute(long long space, const std::vector<int>& fixed, const std::vector<int>& mins,
                            const std::vector<int>& maxs, bool shrinkToMin) {
  // Example with space 100, fixed {30,0,0} and mins {0,0,50}. The first pass shares 70 as 35 each.
  // Item 2's minimum of 50 rules out 35, so it is settled at 50 and the pass restarts. Item 1 then
  // receives the remaining 20, giving {30,20,50}.
  size_t n = fixed.size();
  std::vector<int> out(n, 0);
  std::vector<bool> done(n, false);
  long long used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (fixed[i] > 0) {
      out[i] = fixed[i];
      done[i] = true;
      used += fixed[i];
    }
  }
  while (true) {
    long long left = space - used;
    int count = 0;
    for (size_t i = 0; i < n; ++i) count += done[i] ? 0 : 1;
    if (count == 0) break;
    if (shrinkToMin && left <= 0) left = 0;
    // With nothing left the share is 0, so every open item with a minimum is pinned at that
    // minimum.
    int share = left > 0 ? Cut(left / count) : 0;
    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
      if (done[i]) continue;
      // Settled items change what remains for the others, so the pass restarts. Each restarting
      // pass settles at least one item, so the loop runs at most n + 1 times.
      if (share < mins[i] || share > maxs[i]) {
        out[i] = Clamp(share, mins[i], maxs[i]);
        done[i] = true;
        used += out[i];
        changed = true;
      }
    }
    if (changed) continue;
    // Everyone fits: hand out the share, the rounding remainder to the last.
    int remainder = left > 0 ? Cut(left - static_cast<long long>(share) * count) : 0;
    size_t last = n;
    for (size_t i = 0; i < n; ++i)
      if (!done[i]) last = i;
    for (size_t i = 0; i < n; ++i) {
      if (done[i]) continue;
      out[i] = Cut(static_cast<long long>(share) + (i == last ? remainder : 0));
      out[i] = Clamp(out[i], mins[i], maxs[i]);
      done[i] = true;
    }
    break;
  }
  return out;
}

// A copy of the item with every number cut to the coordinate range and the
// limits ordered (min <= max, nothing negative).
LayoutItem Sane(const LayoutItem& in) {
  LayoutItem it = in;
  auto cutRect = [](Rect& r) {
    r.left = Cut(r.left);
    r.top = Cut(r.top);
    r.right = Cut(r.right);
    r.bottom = Cut(r.bottom);
  };
  cutRect(it.floatPos);
  cutRect(it.padding);
  it.want.cx = Clamp(it.want.cx, 0, static_cast<int>(kCoordLimit));
  it.want.cy = Clamp(it.want.cy, 0, static_cast<int>(kCoordLimit));
  it.minW = Clamp(it.minW, 0, static_cast<int>(kCoordLimit));
  it.minH = Clamp(it.minH, 0, static_cast<int>(kCoordLimit));
  // Max is clamped from min upward, so a max below min becomes min and Clamp(v, min, max) is
  // always well ordered.
  it.maxW = Clamp(it.maxW, it.minW, static_cast<int>(kCoordLimit));
  it.maxH = Clamp(it.maxH, it.minH, static_cast<int>(kCoordLimit));
  return it;
}

}  // namespace

LayoutResult LayoutChildren(const Rect& rcIn, const LayoutParams& pIn, const std::vector<LayoutItem>& itemsIn) {
  LayoutResult res;
  res.rects.assign(itemsIn.size(), Rect{});
  Rect rc{Cut(rcIn.left), Cut(rcIn.top), Cut(rcIn.right), Cut(rcIn.bottom)};
  LayoutParams p = pIn;
  p.inset = Rect{Cut(p.inset.left), Cut(p.inset.top), Cut(p.inset.right), Cut(p.inset.bottom)};
  p.childPadding = Cut(p.childPadding);
  p.scroll = Size{Cut(p.scroll.cx), Cut(p.scroll.cy)};
  std::vector<LayoutItem> items;
  items.reserve(itemsIn.size());
  for (const LayoutItem& it : itemsIn) items.push_back(Sane(it));
  // The inner area is the container minus its inset. An inset larger than the container collapses
  // the area to zero size instead of inverting it.
  Rect inner{rc.left + p.inset.left, rc.top + p.inset.top, rc.right - p.inset.right, rc.bottom - p.inset.bottom};
  if (inner.right < inner.left) inner.right = inner.left;
  if (inner.bottom < inner.top) inner.bottom = inner.top;

  // Floating items: relative to the container's own top-left, unaffected by
  // inset and scrolling of the flow.
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& it = items[i];
    if (!it.visible || !it.floating) continue;
    // A fixed size given after the position wins over the position's size.
    int w = it.want.cx > 0 ? it.want.cx : it.floatPos.Width();
    int h = it.want.cy > 0 ? it.want.cy : it.floatPos.Height();
    // Floating items are offset from the container's own top-left corner, not from the inner area
    // or the scrolled origin.
    Rect r{rc.left + it.floatPos.left, rc.top + it.floatPos.top, 0, 0};
    r.right = r.left + std::max(0, w);
    r.bottom = r.top + std::max(0, h);
    if (it.anchored) {
      // Each anchored edge is the parent origin plus the rounded fraction of its extent, plus the
      // floatPos edge. For a parent 300 wide at x = 0, anchor 0.5 with left -75 and right 75 gives
      // 75..225. The `want` size is not used in this branch.
      auto at = [](int origin, int extent, double f) { return origin + static_cast<int>(extent * f + 0.5); };
      r.left = at(rc.left, rc.Width(), it.anchors.left) + it.floatPos.left;
      r.top = at(rc.top, rc.Height(), it.anchors.top) + it.floatPos.top;
      r.right = at(rc.left, rc.Width(), it.anchors.right) + it.floatPos.right;
      r.bottom = at(rc.top, rc.Height(), it.anchors.bottom) + it.floatPos.bottom;
      if (r.right < r.left) r.right = r.left;
      if (r.bottom < r.top) r.bottom = r.top;
    }
    res.rects[i] = r;
  }

  // Hidden items appear in neither the floating nor the flow pass, so their rect stays empty.
  std::vector<size_t> flow;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].visible && !items[i].floating) flow.push_back(i);

  auto crossSize = [](int want, int avail, int mn, int mx) {
    // The cross size is the wanted size when one is given, else all the space available; the
    // item's limits apply either way.
    int v = want > 0 ? want : avail;
    return Clamp(v, mn, mx);
  };

  switch (p.kind) {
    case LayoutKind::Overlay:
    case LayoutKind::Tab: {
      for (size_t k = 0; k < flow.size(); ++k) {
        size_t i = flow[k];
        // p.selected is compared with the item's index among all items, not with its position in
        // the flow list; unselected tab pages keep empty rects.
        if (p.kind == LayoutKind::Tab && static_cast<int>(i) != p.selected) continue;
        const LayoutItem& it = items[i];
        int availW = inner.Width() - it.padding.left - it.padding.right;
        int availH = inner.Height() - it.padding.top - it.padding.bottom;
        int w = crossSize(it.want.cx, availW, it.minW, it.maxW);
        int h = crossSize(it.want.cy, availH, it.minH, it.maxH);
        // Scrolling shifts every flow item by the scroll offset, while the content size stays
        // unscrolled.
        Rect r{inner.left + it.padding.left - p.scroll.cx, inner.top + it.padding.top - p.scroll.cy, 0, 0};
        r.right = r.left + w;
        r.bottom = r.top + h;
        res.rects[i] = r;
        res.content.cx = std::max(res.content.cx, w + it.padding.left + it.padding.right);
        res.content.cy = std::max(res.content.cy, h + it.padding.top + it.padding.bottom);
      }
      break;
    }
    case LayoutKind::Vertical:
    case LayoutKind::Horizontal: {
      bool vert = p.kind == LayoutKind::Vertical;
      long long mainSpace = vert ? inner.Height() : inner.Width();
      std::vector<int> fixed, mins, maxs;
      long long gaps = 0;
      for (size_t k = 0; k < flow.size(); ++k) {
        const LayoutItem& it = items[flow[k]];
        int want = vert ? it.want.cy : it.want.cx;
        int mn = vert ? it.minH : it.minW;
        int mx = vert ? it.maxH : it.maxW;
        // A wanted size is clamped here so that Distribute keeps it as given; 0 means the item
        // takes a share.
        fixed.push_back(want > 0 ? Clamp(want, mn, mx) : 0);
        mins.push_back(mn);
        maxs.push_back(mx);
        gaps += vert ? it.padding.top + it.padding.bottom : it.padding.left + it.padding.right;
        // Gaps count each item's padding on the main axis plus one childPadding between
        // neighbours, none before the first.
        if (k > 0) gaps += p.childPadding;
      }
      bool scrolls = vert ? p.scrollV : p.scrollH;
      // The space passed on may be negative when the fixed parts overflow the container. In that
      // case every share is 0 and open items get their minimum.
      std::vector<int> sizes = Distribute(mainSpace - gaps, fixed, mins, maxs, scrolls);
      // The position runs in 64 bits and is cut only when stored, so long rows cannot overflow
      // while accumulating.
      long long pos = (vert ? inner.top - p.scroll.cy : inner.left - p.scroll.cx);
      long long start = pos;
      int crossMax = 0;
      for (size_t k = 0; k < flow.size(); ++k) {
        size_t i = flow[k];
        const LayoutItem& it = items[i];
        if (k > 0) pos += p.childPadding;
        Rect r;
        if (vert) {
          pos += it.padding.top;
          int w = crossSize(it.want.cx, inner.Width() - it.padding.left - it.padding.right, it.minW, it.maxW);
          r = Rect{inner.left + it.padding.left - p.scroll.cx, Cut(pos), 0, Cut(pos + sizes[k])};
          r.right = r.left + w;
          pos += sizes[k] + it.padding.bottom;
          crossMax = std::max(crossMax, w + it.padding.left + it.padding.right);
        } else {
          pos += it.padding.left;
          int h = crossSize(it.want.cy, inner.Height() - it.padding.top - it.padding.bottom, it.minH, it.maxH);
          r = Rect{Cut(pos), inner.top + it.padding.top - p.scroll.cy, Cut(pos + sizes[k]), 0};
          r.bottom = r.top + h;
          pos += sizes[k] + it.padding.right;
          crossMax = std::max(crossMax, h + it.padding.top + it.padding.bottom);
        }
        res.rects[i] = r;
      }
      // The main extent covers paddings and gaps from the first item to the end of the last.
      // Floating items are not counted in the content size.
      if (vert) res.content = Size{crossMax, Cut(pos - start)};
      else res.content = Size{Cut(pos - start), crossMax};
      break;
    }
  }
  return res;
}

// The node owns the child. The returned pointer stays valid while the child remains in `children`,
// because moving a unique_ptr within the vector does not move the node itself.
LayoutNode* LayoutNode::Add(std::unique_ptr<LayoutNode> child) {
  children.push_back(std::move(child));
  return children.back().get();
}

void LayoutTree(LayoutNode& root, const Rect& rc) {
  root.rect = rc;
  std::vector<LayoutItem> items;
  items.reserve(root.children.size());
  for (auto& c : root.children) items.push_back(c->item);
  LayoutResult r = LayoutChildren(rc, root.params, items);
  for (size_t i = 0; i < root.children.size(); ++i) {
    LayoutNode& child = *root.children[i];
    // Hidden children and non-selected, non-floating tab pages get an empty rect, and their
    // subtrees are not visited, so their descendants keep whatever rects they had before.
    if (!child.item.visible || (root.params.kind == LayoutKind::Tab && !child.item.floating &&
                                static_cast<int>(i) != root.params.selected)) {
      child.rect = Rect{};
      continue;
    }
    LayoutTree(child, r.rects[i]);
  }
}

}  // namespace skinkit::core
