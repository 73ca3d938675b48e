// fixbrowser_screenshot <out.png> [--close]: saves the repair window as the
// screen shows it (waiting up to 15 s for it to appear), then optionally asks
// it to close. Used by the demo script.
#include <windows.h>

#include <string>

#include "screenshot_win.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  HWND wnd = nullptr;
  for (int i = 0; i < 300 && !wnd; ++i) {
    wnd = FindWindowW(L"REZirIdirevizid", nullptr);
    if (!wnd) Sleep(50);
  }
  if (!wnd) return 3;
  Sleep(500);  // let it paint
  Gdiplus::GdiplusStartupInput in;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &in, nullptr);
  const bool ok = rt_test::SaveWindowPng(wnd, argv[1]);
  Gdiplus::GdiplusShutdown(token);
  if (argc > 2 && std::wstring(argv[2]) == L"--close") PostMessageW(wnd, WM_CLOSE, 0, 0);
  return ok ? 0 : 4;
}
