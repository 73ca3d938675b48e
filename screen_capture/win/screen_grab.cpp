// The frozen screen (the bright and the dimmed copy of the virtual screen)
// and the window tree under it.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include "common/win/scoped.h"
#include "win/capture_globals.h"
#include "win/hover_walk.h"

namespace zc {

namespace {

// Makes a screen-compatible memory DC and bitmap and selects the bitmap in. The previous object is
// returned in `old` so that Drop can restore it. On failure it frees whichever one was made and
// nulls both.
bool MakeCopy(HDC screen, int w, int h, HDC& dc, HBITMAP& bmp, HGDIOBJ& old) {
  dc = CreateCompatibleDC(screen);
  bmp = CreateCompatibleBitmap(screen, w, h);
  if (!dc || !bmp) {
    if (bmp) DeleteObject(bmp);
    if (dc) DeleteDC(dc);
    dc = nullptr;
    bmp = nullptr;
    return false;
  }
  old = SelectObject(dc, bmp);
  return true;
}

// Undoes MakeCopy. Null handles are skipped, so a copy that was never made needs no special case.
void Drop(HDC& dc, HBITMAP& bmp, HGDIOBJ old) {
  if (dc) {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bmp) DeleteObject(bmp);
  dc = nullptr;
  bmp = nullptr;
}

}  // namespace

// GrabScreen returns null after a partial failure, which destroys the object; each copy made so
// far is freed here.
ScreenCopies::~ScreenCopies() {
  Drop(brightDC, bright, brightOld);
  Drop(dimDC, dim, dimOld);
}

std::unique_ptr<ScreenCopies> GrabScreen() {
  auto s = std::make_unique<ScreenCopies>();
  // The virtual screen's origin is negative when a monitor sits left of or above the primary one.
  // Capture coordinates are offsets from this origin.
  s->originX = GetSystemMetrics(SM_XVIRTUALSCREEN);
  s->originY = GetSystemMetrics(SM_YVIRTUALSCREEN);
  s->width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  s->height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (s->width <= 0 || s->height <= 0) return nullptr;
  zq::ScopedGetDC screen(GetDesktopWindow());
  if (!screen.Get()) return nullptr;
  bool ok = MakeCopy(screen, s->width, s->height, s->brightDC, s->bright, s->brightOld) &&
            MakeCopy(screen, s->width, s->height, s->dimDC, s->dim, s->dimOld);
  if (ok) {
    // CAPTUREBLT also copies layered windows. The dim copy starts as the bright one and is then
    // washed with black at alpha 0x80 of 0xFF, about half-opaque.
    BitBlt(s->brightDC, 0, 0, s->width, s->height, screen, s->originX, s->originY, SRCCOPY | CAPTUREBLT);
    BitBlt(s->dimDC, 0, 0, s->width, s->height, s->brightDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics g(s->dimDC);
    Gdiplus::SolidBrush wash(Gdiplus::Color(0x80, 0, 0, 0));
    g.FillRectangle(&wash, 0, 0, s->width, s->height);
  }
  if (!ok) return nullptr;
  return s;
}

}  // namespace zc
