// Overlay repaint of ZenqoCapture against one full-screen BitBlt of the same
// size, measured in the same run, and the time from StartScreenCapture to the
// first painted frame. Run under wine by bench/screen_capture/run.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "capture_host.h"

using namespace zct;
using namespace zq::test;

namespace {

double Now() {
  static LARGE_INTEGER f = [] { LARGE_INTEGER v; QueryPerformanceFrequency(&v); return v; }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
  const Api& api = LoadApi();
  if (!api.start) {
    fprintf(stderr, "ZenqoCapture.dll not found\n");
    return 1;
  }
  Backdrop backdrop;
  NotifyWindow();
  const RECT vs = VirtualScreen();
  const struct {
    int x, y, w, h;
  } v{vs.left, vs.top, vs.right - vs.left, vs.bottom - vs.top};

  // Start to first painted frame: the screen shows the dimmed copy.
  POINT probe{v.x + 3, v.y + 3};
  uint32_t bright = PatternAt(3, 3);
  double t0 = Now();
  if (Start("", nullptr, nullptr, 0) != 0) return 1;
  WaitUntil([&] {
    Pixels p = GrabScreen(RECT{probe.x, probe.y, probe.x + 1, probe.y + 1});
    return FindCaptureWindow() && p.w == 1 && p.At(0, 0) != bright;
  }, 20000);
  double firstFrame = Now() - t0;
  WaitCaptureReady();

  // A selection with elements: a rectangle, a brush stroke and a mosaic.
  auto at = [&](double fx, double fy) { return POINT{v.x + static_cast<int>(v.w * fx), v.y + static_cast<int>(v.h * fy)}; };
  Drag(at(0.1, 0.1), at(0.8, 0.8));
  WaitUntil(ToolbarVisible, 5000);
  auto pick = [](int i) { Click(ToolbarButton(i)); PumpFor(200); };
  pick(0);
  Drag(at(0.2, 0.2), at(0.4, 0.4));
  pick(3);
  Drag(at(0.3, 0.5), at(0.6, 0.55), 20);
  pick(4);
  Drag(at(0.2, 0.6), at(0.7, 0.65), 20);
  MoveTo(at(0.5, 0.3));
  PumpFor(300);

  HWND w = FindCaptureWindow();
  std::vector<double> paints, blits, memBlits;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, v.w, v.h);
  HGDIOBJ old = SelectObject(mem, bmp);
  HDC mem2 = CreateCompatibleDC(screen);
  HBITMAP bmp2 = CreateCompatibleBitmap(screen, v.w, v.h);
  HGDIOBJ old2 = SelectObject(mem2, bmp2);
  for (int i = 0; i < rounds; ++i) {
    double a = Now();
    BitBlt(mem, 0, 0, v.w, v.h, screen, v.x, v.y, SRCCOPY);
    GdiFlush();
    blits.push_back(Now() - a);
    a = Now();
    BitBlt(mem2, 0, 0, v.w, v.h, mem, 0, 0, SRCCOPY);
    GdiFlush();
    memBlits.push_back(Now() - a);
    // The capture thread paints while this call waits for it.
    InvalidateRect(w, nullptr, FALSE);
    a = Now();
    DWORD_PTR r = 0;
    SendMessageTimeoutW(w, WM_PAINT, 0, 0, SMTO_NORMAL, 20000, &r);
    paints.push_back(Now() - a);
  }
  SelectObject(mem2, old2);
  DeleteObject(bmp2);
  DeleteDC(mem2);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  PressKey(VK_ESCAPE);
  WaitCaptureGone();

  double p = Median(paints), b = Median(blits), m = Median(memBlits);
  printf("screen %dx%d, %d rounds\n", v.w, v.h, rounds);
  printf("  full-screen BitBlt     %8.2f ms (median; screen to memory)\n", b);
  printf("  memory BitBlt          %8.2f ms (median; same size, memory to memory)\n", m);
  printf("  overlay repaint        %8.2f ms (median; selection, 3 elements, magnifier)\n", p);
  printf("  ratio repaint/BitBlt   %8.2f (goal: at most 3)\n", b > 0 ? p / b : 0.0);
  printf("  ratio repaint/memory   %8.2f\n", m > 0 ? p / m : 0.0);
  printf("  start to first frame   %8.2f ms\n", firstFrame);
  return 0;
}
