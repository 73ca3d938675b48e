/*
 * Drives the mouse and keyboard through SendInput and reads the screen back through GDI. Every
 * mouse event is built by MouseAt, which maps screen coordinates onto the 0 to 65535 absolute
 * scale over the whole virtual desktop. Every batch goes out through Send, which also pumps
 * messages for 20 ms. Screen reading comes as one pixel, a hash of a rectangle, or a PNG passed to
 * the shared saver. VirtualScreen and AreaAround supply rectangles kept on the monitors, and
 * Activate and WaitForTopLevel find and front the target windows.
 */
#include "win/desktop.h"

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "common/win/screen_png.h"
#include "win/event_log.h"

namespace zqhost {

namespace {

// Each batch is followed by a 20 ms pump, so consecutive calls are spaced apart and this thread's
// windows can handle what the input caused.
void Send(INPUT* inputs, UINT count) {
  SendInput(count, inputs, sizeof(INPUT));
  PumpFor(20);
}

// Exact absolute coordinates over the virtual desktop: rounding any other way
// lands one pixel off.
INPUT MouseAt(POINT p, DWORD flags) {
  const RECT vs = VirtualScreen();
  const LONG vw = vs.right - vs.left, vh = vs.bottom - vs.top;
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Example: a virtual screen from x 0 to 1920 and p.x 960 gives (960*65536+32768)/1920 = 32785.
  // Left and top may be negative on multi-monitor setups, which is why the origin is subtracted
  // first.
  in.mi.dx = static_cast<LONG>(((static_cast<LONGLONG>(p.x) - vs.left) * 65536 + 32768) / vw);
  in.mi.dy = static_cast<LONG>(((static_cast<LONGLONG>(p.y) - vs.top) * 65536 + 32768) / vh);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return in;
}

void Button(POINT p, DWORD down, DWORD up) {
  // Move, press and release go in one SendInput batch, so no other input can slip between them.
  INPUT in[3] = {MouseAt(p, MOUSEEVENTF_MOVE), MouseAt(p, down), MouseAt(p, up)};
  Send(in, 3);
}

}  // namespace

// Spans all monitors. With a monitor left of the primary one, left is negative.
RECT VirtualScreen() {
  RECT r;
  r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return r;
}

void MoveTo(POINT p) {
  INPUT in = MouseAt(p, MOUSEEVENTF_MOVE);
  Send(&in, 1);
}

void Click(POINT p) { Button(p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

// Both clicks land on the same point, about 60 ms apart including Send's pump, so the system can
// pair them as a double click.
void DoubleClick(POINT p) {
  Click(p);
  Sleep(40);
  Click(p);
}

// The button is held a moment: windows that ask whether it is down while
// they decide (hit tests, context menus) see it down.
void RightClick(POINT p) {
  INPUT down[2] = {MouseAt(p, MOUSEEVENTF_MOVE), MouseAt(p, MOUSEEVENTF_RIGHTDOWN)};
  Send(down, 2);
  PumpFor(150);
  INPUT up = MouseAt(p, MOUSEEVENTF_RIGHTUP);
  Send(&up, 1);
}

void Drag(POINT from, POINT to) {
  INPUT start[2] = {MouseAt(from, MOUSEEVENTF_MOVE), MouseAt(from, MOUSEEVENTF_LEFTDOWN)};
  Send(start, 2);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    // Integer steps end exactly on `to`. Example: x from 100 to 180 gives 110, 120, … 180.
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    INPUT move = MouseAt(p, MOUSEEVENTF_MOVE);
    Send(&move, 1);
  }
  INPUT up = MouseAt(to, MOUSEEVENTF_LEFTUP);
  Send(&up, 1);
}

void Wheel(POINT p, int notches) {
  INPUT in[2] = {MouseAt(p, MOUSEEVENTF_MOVE), MouseAt(p, MOUSEEVENTF_WHEEL)};
  // A negative count scrolls toward the user. The cast keeps the bit pattern, so -2 notches gives
  // -240 when read as signed.
  in[1].mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
  Send(in, 2);
}

void PressKey(WORD vk, bool ctrl) {
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  // Ctrl down, key down, key up, Ctrl up, all in one batch so the key cannot arrive without Ctrl
  // held.
  if (ctrl) key(VK_CONTROL, false);
  key(vk, false);
  key(vk, true);
  if (ctrl) key(VK_CONTROL, true);
  Send(in.data(), static_cast<UINT>(in.size()));
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT in[2] = {};
    for (int k = 0; k < 2; ++k) {
      in[k].type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the UTF-16 code unit travels in wScan and no virtual key is used. A
      // surrogate pair goes out as two separate units.
      in[k].ki.wScan = c;
      in[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
    }
    Send(in, 2);
  }
}

unsigned PixelAt(POINT p) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  // COLORREF stores red in the low byte, so the channels are reordered into 0xRRGGBB.
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

unsigned long long AreaHash(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  // An empty or inverted rectangle hashes to 0 without touching the screen.
  if (w <= 0 || h <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, and 32 bits per pixel leaves no row padding, so the
  // buffer is exactly w*h*4 bytes.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  unsigned long long hash = 1469598103934665603ULL;  // FNV-1a
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(mem, bmp);
    // CAPTUREBLT also copies layered windows. GdiFlush makes sure the blit is done before the bits
    // are read.
    BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits);
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h * 4; i < n; ++i) {
      hash ^= p[i];
      hash *= 1099511628211ULL;
    }
    SelectObject(mem, old);
  }
  // If the DIB could not be made, the unchanged FNV offset basis is returned.
  if (bmp) DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return hash;
}

bool SaveScreenPng(const RECT& area, const std::wstring& path) {
  return zq::SaveScreenAreaPng(area, path);
}

RECT AreaAround(HWND window, int margin) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return VirtualScreen();
  InflateRect(&r, margin, margin);
  RECT clipped{};
  const RECT vs = VirtualScreen();
  // Example: a window at (-5,0,100,100) with margin 10 becomes (-15,-10,110,110), clipped to
  // (0,0,110,110). A rectangle entirely off screen, or a window whose rectangle can't be read,
  // yields the whole virtual screen.
  if (!IntersectRect(&clipped, &r, &vs)) return vs;
  return clipped;
}

void Activate(HWND window) {
  SetForegroundWindow(window);
  PumpFor(50);
}

HWND WaitForTopLevel(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  HWND found = nullptr;
  PumpUntil(
      [&] {
        found = FindWindowW(className, title);
        return found != nullptr && IsWindowVisible(found);
      },
      timeoutMs);
  // Visibility is tested again because after a time-out `found` may still hold an invisible
  // window.
  return found && IsWindowVisible(found) ? found : nullptr;
}

}  // namespace zqhost
