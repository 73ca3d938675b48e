#pragma once
#include <windows.h>

namespace zqhost {

// Creates the launcher window (not yet loading anything) and returns it.
HWND CreateLauncher(HINSTANCE instance);
// Runs the launcher's message loop until it is closed.
int RunLauncher(HWND launcher);
// Hidden window of the tour that receives ZenqoCapture's notification.
HWND CreateNotifyWindow(HINSTANCE instance);

}  // namespace zqhost
