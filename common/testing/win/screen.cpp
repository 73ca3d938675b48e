/*
 * Reads screen pixels for tests as 0xRRGGBB values in Pixels. GrabScreen copies a screen rectangle
 * into a memory bitmap, and FromBitmap turns any bitmap into top-down rows; GrabWindow and
 * GrabClient only compute the rectangle. Near, Fingerprint and SavePng compare, hash or store the
 * result, and AreaAround picks a rectangle around a window.
 */
#include "common/testing/win/screen.h"

#include <cstdlib>

#include "common/win/dib.h"
#include "common/win/scoped.h"
#include "common/win/screen_png.h"

namespace zq::test {

// Each channel is compared separately: with tolerance 2, red 100 against 103 fails even when green
// and blue match.
bool Near(uint32_t c, uint32_t expected, int tolerance) {
  return std::abs(Red(c) - Red(expected)) <= tolerance && std::abs(Green(c) - Green(expected)) <= tolerance &&
         std::abs(Blue(c) - Blue(expected)) <= tolerance;
}

RECT VirtualScreen() {
  RECT r;
  r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return r;
}

float DpiScale() {
  // Computed once per process from the screen's horizontal DPI over 96: 144 DPI gives 1.5; later
  // DPI changes are not seen.
  static const float scale = [] {
    ScopedGetDC screen(nullptr);
    return GetDeviceCaps(screen, LOGPIXELSX) / 96.0f;
  }();
  return scale;
}

Pixels FromBitmap(HBITMAP bitmap) {
  Pixels p;
  BITMAP info{};
  // A negative bmHeight marks a top-down bitmap, so its absolute value is the row count; an empty
  // or unreadable bitmap gives empty Pixels.
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0) return p;
  p.w = info.bmWidth;
  p.h = std::abs(info.bmHeight);
  p.px.assign(static_cast<size_t>(p.w) * p.h, 0);
  BITMAPINFO bi = zq::TopDownBitmapInfo(p.w, p.h);  // GetDIBits may fill in its colour table
  ScopedGetDC screen(nullptr);
  // GetDIBits returns the number of rows copied; anything short of all of them gives empty Pixels
  // rather than a partly zeroed picture.
  if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(p.h), p.px.data(), &bi, DIB_RGB_COLORS) != p.h) return Pixels{};
  // The top byte is dropped so comparisons and Fingerprint depend only on the colour.
  for (uint32_t& v : p.px) v &= 0xFFFFFF;
  return p;
}

Pixels GrabScreen(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return Pixels{};
  ScopedGetDC screen(nullptr);
  ScopedMemDC mem(screen);
  ScopedBitmap bmp(CreateCompatibleBitmap(screen, w, h));
  if (!mem.Get() || !bmp) return Pixels{};
  {
    // The selection ends with this scope, before FromBitmap, because GetDIBits needs a bitmap that
    // is not selected into a device context.
    ScopedSelect select(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
  }
  return FromBitmap(bmp);
}

Pixels GrabWindow(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return Pixels{};
  return GrabScreen(r);
}

Pixels GrabClient(HWND window) {
  RECT rc{};
  if (!GetClientRect(window, &rc)) return Pixels{};
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // A client rectangle always starts at 0,0, so its right and bottom are the width and height
  // added to the screen origin.
  return GrabScreen(RECT{origin.x, origin.y, origin.x + rc.right, origin.y + rc.bottom});
}

uint32_t PixelAt(POINT p) {
  ScopedGetDC screen(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  // A point off the screen reads as 0, the same as black.
  if (c == CLR_INVALID) return 0;
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

unsigned long long Fingerprint(const Pixels& pixels) {
  unsigned long long hash = 1469598103934665603ULL;  // FNV-1a over the size and the colours
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (v >> (8 * i)) & 0xFF;
      hash *= 1099511628211ULL;
    }
  };
  mix(static_cast<uint32_t>(pixels.w));
  mix(static_cast<uint32_t>(pixels.h));
  // The size is mixed in first, so 2x1 and 1x2 pictures with the same pixels hash differently;
  // each value goes in low byte first.
  for (uint32_t v : pixels.px) mix(v);
  return hash;
}

void Repaint(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

RECT AreaAround(HWND window, int margin) {
  const RECT cut = zq::ScreenAreaAround(window, margin);
  // An empty or inverted cut falls back to the whole virtual desktop.
  if (cut.right <= cut.left || cut.bottom <= cut.top) return VirtualScreen();
  return cut;
}

bool SavePng(const Pixels& pixels, const std::wstring& path) {
  if (pixels.Empty()) return false;
  CLSID png;
  if (!zq::FindImageEncoder(L"image/png", &png)) return false;
  Gdiplus::Bitmap bmp(pixels.w, pixels.h, PixelFormat32bppRGB);
  Gdiplus::Rect all(0, 0, pixels.w, pixels.h);
  Gdiplus::BitmapData data{};
  if (bmp.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return false;
  for (int y = 0; y < pixels.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    // Alpha is forced opaque, and rows advance by Stride because GDI+ may pad each row.
    for (int x = 0; x < pixels.w; ++x) row[x] = 0xFF000000u | pixels.At(x, y);
  }
  bmp.UnlockBits(&data);
  return bmp.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace zq::test
