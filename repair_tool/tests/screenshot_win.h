#pragma once
// Saves what the screen shows around a window (its shadow included) as PNG,
// through GDI+ (started by the caller).
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace rt_test {

inline bool SaveWindowPng(HWND wnd, const std::wstring& path, int margin = 12) {
  RECT rc;
  if (!GetWindowRect(wnd, &rc)) return false;
  InflateRect(&rc, margin, margin);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY | CAPTUREBLT);
  SelectObject(mem, old);
  bool saved = false;
  {
    Gdiplus::Bitmap image(bmp, nullptr);
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buf(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, bytes, encoders);
    for (UINT i = 0; i < count && !saved; ++i) {
      if (std::wstring(encoders[i].MimeType) == L"image/png")
        saved = image.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return saved;
}

}  // namespace rt_test
