#pragma once
// Screenshots for tests and the host program's tour: what the screen shows in
// an area, saved as PNG through GDI+ (started by the caller). Header-only so
// test programs need no extra library.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "common/win/image_encoder.h"
#include "common/win/scoped.h"

namespace zq {

// Saves the screen pixels of `area` (virtual-screen coordinates, layered
// windows included) to `path` as PNG.
inline bool SaveScreenAreaPng(const RECT& area, const std::wstring& path) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  CLSID png;
  if (w <= 0 || h <= 0 || !FindImageEncoder(L"image/png", &png)) return false;
  ScopedGetDC screen(nullptr);
  ScopedMemDC mem(screen);
  ScopedBitmap bmp(CreateCompatibleBitmap(screen, w, h));
  if (!mem.Get() || !bmp) return false;
  {
    ScopedSelect select(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
  }
  Gdiplus::Bitmap image(bmp, nullptr);
  return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// The window's rectangle grown by `margin`, cut to the virtual screen (only
// what lies on the screen can be read back).
inline RECT ScreenAreaAround(HWND wnd, int margin = 0) {
  RECT rc{};
  if (!GetWindowRect(wnd, &rc)) return RECT{};
  InflateRect(&rc, margin, margin);
  RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  RECT cut{};
  IntersectRect(&cut, &rc, &screen);
  return cut;
}

}  // namespace zq
