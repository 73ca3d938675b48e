/*
 * Finds the window under the pointer in a tree built elsewhere and turns its rectangle into client
 * coordinates. HoveredNode descends the tree, and HoveredRect clips its result to the virtual
 * screen and shifts it.
 */
#include "core/hover_tree.h"

namespace zc::core {

bool IsHoverCandidateClass(std::u16string_view className) {
  return className != u"Windows.UI.Core.CoreWindow";
}

const WindowNode* HoveredNode(const std::vector<WindowNode>& topLevel, Point screenPoint) {
  const std::vector<WindowNode>* level = &topLevel;
  const WindowNode* hit = nullptr;
  // Depth runs from 0 to kMaxHoverDepth, so at most 65 levels are visited.
  for (int depth = 0; depth <= kMaxHoverDepth; ++depth) {
    const WindowNode* next = nullptr;
    for (const WindowNode& n : *level) {
      if (n.rect.Contains(screenPoint)) {
        next = &n;
        break;
      }
    }
    if (!next) break;
    hit = next;
    level = &next->children;
  }
  return hit;
}

Rect HoveredRect(const std::vector<WindowNode>& topLevel, Point screenPoint, Point virtualOrigin,
                 Size virtualSize) {
  const WindowNode* n = HoveredNode(topLevel, screenPoint);
  if (!n) return Rect{};
  const Rect screen{virtualOrigin.x, virtualOrigin.y, virtualOrigin.x + virtualSize.cx,
                    virtualOrigin.y + virtualSize.cy};
  const Rect clipped = Intersection(n->rect, screen);
  if (clipped.IsEmpty()) return Rect{};
  // Example: origin (-1920, 0), size 3840 x 1080 and window (-100,100,200,300) give
  // (1820,100,2120,300).
  return Offsetted(clipped, -virtualOrigin.x, -virtualOrigin.y);
}

bool HoveredRectSet(const Rect& hovered) { return hovered.right != 0 && hovered.left < hovered.right; }

}  // namespace zc::core
