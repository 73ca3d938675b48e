#pragma once
// The hovered-window tree: the visible top-level windows in z-order (top
// first), each with its visible children, rebuilt at each grab. The glue
// walks the real windows into it; the descent under the pointer is here.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace zc::core {

struct WindowNode {
  std::uintptr_t handle = 0;  // the window handle, opaque here
  Rect rect;                  // window rectangle, screen coordinates
  std::vector<WindowNode> children;
};

// Children deeper than this are not walked (a hostile or cyclic window
// hierarchy must not exhaust the stack).
constexpr int kMaxHoverDepth = 64;

// Whether a visible top-level window of this class (UTF-16) takes part:
// every class but the shell's "Windows.UI.Core.CoreWindow".
bool IsHoverCandidateClass(std::u16string_view className);

// The deepest node under `screenPoint`: the first top-level node containing
// it, then repeatedly the first child containing it. Null when none does.
const WindowNode* HoveredNode(const std::vector<WindowNode>& topLevel, Point screenPoint);

// The hovered rectangle in client coordinates: the deepest node's rectangle
// clipped to the virtual screen (origin and size in screen coordinates) and
// shifted by its origin; all zero when no node contains the point.
Rect HoveredRect(const std::vector<WindowNode>& topLevel, Point screenPoint, Point virtualOrigin,
                 Size virtualSize);

// A hovered rectangle counts as set when right != 0 and left < right.
bool HoveredRectSet(const Rect& hovered);

}  // namespace zc::core
