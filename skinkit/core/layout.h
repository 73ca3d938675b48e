#pragma once
// Layout engine: given a container's rectangle and its children's wishes,
// the children's rectangles. All values are pixels (callers scale first).
#include <memory>
#include <vector>

#include "skinkit/core/attr.h"

namespace skinkit::core {

enum class LayoutKind {
  Overlay,     // plain container: every child at the inner rectangle's top-left
  Vertical,    // stacked top to bottom
  Horizontal,  // side by side
  Tab,         // only the selected child, at the inner rectangle
};

struct LayoutItem {
  bool visible = true;
  bool floating = false;
  bool anchored = false;  // floating with relative anchors: floatPos offsets from them
  Anchors anchors;
  Rect floatPos;         // floating: relative to the container's top-left
  Size want;             // fixed (or estimated) size; 0 = stretch (floating: 0 = the floatPos size)
  int minW = 0, maxW = 99999, minH = 0, maxH = 99999;
  Rect padding;          // outer margins
};

struct LayoutParams {
  LayoutKind kind = LayoutKind::Vertical;
  Rect inset;
  int childPadding = 0;
  Size scroll;           // current scroll offset
  bool scrollV = false;  // stretch items shrink to their minimum instead of sharing negative space
  bool scrollH = false;
  int selected = -1;     // Tab: the shown child
};

struct LayoutResult {
  std::vector<Rect> rects;  // one per item; hidden items get an empty rect
  Size content;             // size the non-floating items need (for scroll ranges)
};

LayoutResult LayoutChildren(const Rect& rc, const LayoutParams& params, const std::vector<LayoutItem>& items);

// A plain tree for laying out whole layouts at once (used by tests and tools).
struct LayoutNode {
  LayoutParams params;
  LayoutItem item;
  std::vector<std::unique_ptr<LayoutNode>> children;
  Rect rect;  // result
  LayoutNode* Add(std::unique_ptr<LayoutNode> child);
};
void LayoutTree(LayoutNode& root, const Rect& rc);

}  // namespace skinkit::core
