// The hooked Explorer-style open-file dialog: the hook follows the selection
// into the file-name box, and a replacement window procedure takes over the
// OK button, resolves the names and ends the dialog itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace picker {

// One dialog run. Everything the hook and the OK handling share lives here, so
// dialogs on different threads never see each other's selection.
struct DialogState {
  HWND dialog = nullptr;           // the open dialog (the hook's parent)
  WNDPROC previousProc = nullptr;  // its procedure before ours
  bool okPressed = false;
  bool rejected = false;
  std::vector<std::wstring> selectedPaths;  // the result: full paths, no trailing separators
  int textLength = 0;                       // length of the text last written into the box

  std::wstring targetName;         // shown on the OK button and in message captions
  std::wstring home;               // HOMEDRIVE + HOMEPATH, or empty
  std::wstring logonName;
  std::wstring desktopDir;
  std::wstring currentFolderPath;  // as last reported by the dialog
  std::vector<std::wstring> selection;  // names (or root paths) selected in the view
};

// Hook procedure for OPENFILENAMEW::lpfnHook; lCustData carries the DialogState.
UINT_PTR CALLBACK FolderHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// Text of any window, whole (no fixed-size buffer).
std::wstring WindowText(HWND window);

}  // namespace picker
