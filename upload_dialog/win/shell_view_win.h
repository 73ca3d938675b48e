// Queries of the open dialog's shell view (IShellBrowser -> active view ->
// data object in the "Shell IDList Array" format).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace picker {

// File-system paths of the selected items, in selection order; items without
// a path come back empty. Nothing when the view cannot be asked.
std::optional<std::vector<std::wstring>> SelectedItemPaths(HWND dialog);

// The path of the view's first item up to and including its last backslash,
// or empty.
std::wstring ViewFolder(HWND dialog);

}  // namespace picker
