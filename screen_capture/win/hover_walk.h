#pragma once
// The window tree the capture looks the hovered window up in: the visible
// top-level windows of the candidate classes and their visible children.
#include <windows.h>

#include <vector>

#include "core/hover_tree.h"

namespace zc {

std::vector<core::WindowNode> BuildHoverTree();

}  // namespace zc
