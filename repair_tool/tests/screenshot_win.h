#pragma once
// Saves what the screen shows around a window (its shadow included) as PNG,
// through GDI+ (started by the caller).
#include <windows.h>

#include <string>

#include "common/win/screen_png.h"

namespace rt_test {

inline bool SaveWindowPng(HWND wnd, const std::wstring& path, int margin = 12) {
  return zq::SaveScreenAreaPng(zq::ScreenAreaAround(wnd, margin), path);
}

}  // namespace rt_test
