#pragma once
// Screenshots for tests and the host program's tour: what the screen shows in
// an area, saved as PNG through GDI+ (started by the caller). Header-only so
// test programs need no extra library.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace zq {

// The encoder of a MIME type ("image/png"); false when GDI+ has none.
inline bool FindImageEncoder(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<BYTE> buf(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(encoders[i].MimeType) == mime) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

// Saves the screen pixels of `area` (virtual-screen coordinates, layered
// windows included) to `path` as PNG.
inline bool SaveScreenAreaPng(const RECT& area, const std::wstring& path) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  CLSID png;
  if (w <= 0 || h <= 0 || !FindImageEncoder(L"image/png", &png)) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
  SelectObject(mem, old);
  bool saved = false;
  {
    Gdiplus::Bitmap image(bmp, nullptr);
    saved = image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return saved;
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
