#pragma once
// What the screen shows, read back as a person would see it: pixels of an
// area, a window or its client area, with layered windows included. Saving
// a picture as PNG is in common/win/screen_png.h.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::test {

// A picture read back, 0x00RRGGBB row by row from the top.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool Empty() const { return w <= 0 || h <= 0; }
  // The colour at (x, y); 0 outside the picture.
  uint32_t At(int x, int y) const {
    return (x >= 0 && y >= 0 && x < w && y < h) ? px[static_cast<size_t>(y) * w + x] : 0;
  }
};

inline int Red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(uint32_t c) { return c & 0xFF; }
// Each channel within `tolerance` of 0xRRGGBB `expected`.
bool Near(uint32_t c, uint32_t expected, int tolerance = 8);

// The virtual desktop (every monitor) in screen coordinates.
RECT VirtualScreen();
// The screen's DPI factor (1.0 at 96 DPI).
float DpiScale();

// The screen inside `area` (screen coordinates).
Pixels GrabScreen(const RECT& area);
// What the screen shows of a window, frame included / of its client area.
Pixels GrabWindow(HWND window);
Pixels GrabClient(HWND window);
// The colour on screen at one point, 0x00RRGGBB.
uint32_t PixelAt(POINT p);
// A bitmap's pixels (a DDB or a DIB section), e.g. the clipboard's.
Pixels FromBitmap(HBITMAP bitmap);

// A fingerprint of a picture, to tell whether what the screen shows changed.
unsigned long long Fingerprint(const Pixels& pixels);

// Has the window paint what is invalid now (its own thread answers), so the
// next read of the screen shows its current state.
void Repaint(HWND window);

// A window's rectangle grown by `margin`, cut to the virtual screen.
RECT AreaAround(HWND window, int margin = 10);

// Saves a picture read back as PNG (GDI+ must be started).
bool SavePng(const Pixels& pixels, const std::wstring& path);

}  // namespace zq::test
