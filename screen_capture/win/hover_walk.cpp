/*
 * Builds the hover tree from the top-level windows in z-order. It keeps only those that are
 * visible, whose class passes the candidate check, and that report a rectangle. For each kept
 * window it recurses into the visible children, down to a depth limit. Each node holds the handle
 * and the screen rectangle, and a node's children are filled in before the node is appended to its
 * parent's list.
 */
#include "win/hover_walk.h"

#include <string>

#include "win/tracker_win.h"

namespace zc {

namespace {

void WalkChildren(HWND parent, std::vector<core::WindowNode>& out, int depth) {
  // Top-level windows call this with depth 1. With a limit of 3, for example, the walk keeps
  // children at depths 1 and 2 and returns at 3 without adding anything.
  if (depth >= core::kMaxHoverDepth) return;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    if (!GetWindowRect(child, &r)) continue;
    core::WindowNode node;
    node.handle = reinterpret_cast<std::uintptr_t>(child);
    node.rect = FromRECT(r);
    WalkChildren(child, node.children, depth + 1);
    out.push_back(std::move(node));
  }
}

}  // namespace

std::vector<core::WindowNode> BuildHoverTree() {
  std::vector<core::WindowNode> tree;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindow(w) || !IsWindowVisible(w)) continue;
    wchar_t cls[256] = {};
    GetClassNameW(w, cls, 256);
    // On Windows wchar_t is 16 bits, so the class name is reinterpreted as char16_t text without
    // conversion.
    if (!core::IsHoverCandidateClass(std::u16string(reinterpret_cast<const char16_t*>(cls)))) continue;
    RECT r;
    if (!GetWindowRect(w, &r)) continue;
    core::WindowNode node;
    node.handle = reinterpret_cast<std::uintptr_t>(w);
    node.rect = FromRECT(r);
    WalkChildren(w, node.children, 1);
    tree.push_back(std::move(node));
  }
  return tree;
}

}  // namespace zc
