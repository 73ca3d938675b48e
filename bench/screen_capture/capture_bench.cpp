// Overlay repaint of ZenqoCapture against one full-screen memory-to-window
// BitBlt of the same size, measured in the same run; one drag step of the
// selection and of a shape (from the input to the new frame on screen); and
// the time from StartScreenCapture to the first painted frame. Run under wine
// by bench/screen_capture/run.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// An absolute pointer move, without waiting for anyone.
void SendMove(POINT p) {
  INPUT in = MouseInput(p, MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK);
  SendInput(1, &in, sizeof(in));
}

bool StrongRed(uint32_t c) { return Red(c) > 200 && Green(c) < 80 && Blue(c) < 80; }

// CPU time (user and kernel) a thread has used so far, in ms. The system
// counts it in clock ticks (10 ms here): only a sum over many steps says
// something, and it is not inflated by other programs sharing the cores.
double ThreadCpuMs(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!thread || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

struct Steps {
  std::vector<double> times;  // input to screen, ms
  double cpuPerStep = 0;      // the capture thread's CPU per step, ms
};

// Drag steps of `step` pixels to the right and back from `from` (button
// down), each timed from the input until the screen shows `shown(dx)` for
// the offset the step went to. Between reads of the screen the bench waits
// on the capture window's thread, never on a clock: an empty message sent to
// the window returns only once its thread is back at its queue, so a step
// being painted holds the bench until the paint is done, and the figure is
// the step's way through the system and its repaint plus one read of a
// pixel, not a polling period. Beside it, the CPU the capture thread spent
// per step (its input handling and repaint, and its answer to the display
// server's echo of the move).
Steps DragSteps(HWND w, HANDLE captureThread, POINT from, int rounds, int step,
                const std::function<bool(int dx)>& shown) {
  Steps out;
  const double cpu0 = ThreadCpuMs(captureThread);
  for (int i = 0; i < rounds; ++i) {
    const int dx = (i % 2 == 0) ? step : 0;
    const double a = Now();
    SendMove(POINT{from.x + dx, from.y});
    bool seen = false;
    while (!(seen = shown(dx)) && Now() - a < 5000) {
      DWORD_PTR r = 0;
      SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r);
    }
    if (seen) out.times.push_back(Now() - a);
    // The capture thread answers the pointer's echo from the display server
    // (the same place again) before the next step starts.
    PumpFor(20);
    Drain(w);
  }
  out.cpuPerStep = rounds > 0 ? (ThreadCpuMs(captureThread) - cpu0) / rounds : 0;
  return out;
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

  HWND w = FindCaptureWindow();
  HANDLE captureThread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetWindowThreadProcessId(w, nullptr));

  // A selection; its frame's right edge (the highlight colour) a quarter
  // down: the rightmost pixel of that colour on the row (the left edge has
  // it too, the magnifier and the toolbar are below).
  auto at = [&](double fx, double fy) { return POINT{v.x + static_cast<int>(v.w * fx), v.y + static_cast<int>(v.h * fy)}; };
  Drag(at(0.1, 0.1), at(0.8, 0.8));
  WaitUntil(ToolbarVisible, 5000);
  PumpFor(300);
  const uint32_t kFrame = 0x66D6F6;
  const int rowY = at(0.5, 0.3).y;
  int frameX = -1;
  {
    Pixels row = GrabScreen(RECT{v.x, rowY, v.x + v.w, rowY + 1});
    for (int x = 0; x < row.w; ++x)
      if (row.At(x, 0) == kFrame) frameX = v.x + x;
  }
  // Selection drag steps: moved by its inside, 4 px right and back.
  Steps selection;
  if (frameX >= 0) {
    POINT grip = at(0.45, 0.45);
    MoveTo(grip);
    ButtonDown();
    selection = DragSteps(w, captureThread, grip, rounds * 2, 4,
                          [&](int dx) { return PixelAt(POINT{frameX + dx, rowY}) == kFrame; });
    ButtonUp();
    PumpFor(300);
  } else {
    Pixels row = GrabScreen(RECT{at(0.8, 0.3).x - 3, rowY, at(0.8, 0.3).x + 3, rowY + 1});
    fprintf(stderr, "selection frame not found on row %d; around its place:", rowY);
    for (int x = 0; x < row.w; ++x) fprintf(stderr, " %06X", row.At(x, 0));
    fprintf(stderr, "\n");
  }

  // Elements: a brush stroke, a mosaic and a rectangle.
  auto pick = [](int i) { Click(ToolbarButton(i)); PumpFor(200); };
  pick(3);
  Drag(at(0.3, 0.5), at(0.6, 0.55), 20);
  pick(4);
  Drag(at(0.2, 0.6), at(0.7, 0.65), 20);
  // Shape drag steps: a rectangle's corner, 4 px right and back (its right
  // side in red a little above the corner).
  pick(0);
  Steps shape;
  {
    POINT corner = at(0.4, 0.4);
    MoveTo(at(0.2, 0.2));
    ButtonDown();
    MoveTo(corner);
    PumpFor(300);
    shape = DragSteps(w, captureThread, corner, rounds * 2, 4,
                      [&](int dx) { return StrongRed(PixelAt(POINT{corner.x + dx, corner.y - 20})); });
    ButtonUp();
  }
  MoveTo(at(0.5, 0.3));
  PumpFor(300);

  std::vector<double> paints, smallPaints, blits, memBlits, windowBlits;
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
    // What every repaint ends with: the frame copied to the window (a pixel
    // read back, so the copy has reached the screen).
    HDC wdc = GetDC(w);
    a = Now();
    BitBlt(wdc, 0, 0, v.w, v.h, mem, 0, 0, SRCCOPY);
    GetPixel(wdc, v.w - 1, v.h - 1);
    windowBlits.push_back(Now() - a);
    ReleaseDC(w, wdc);
  }
  // The capture thread paints while this call waits for it; a pixel read of
  // the screen then waits until the frame has reached it, as the baseline's
  // read does. Each kind of repaint in a loop of its own, for its CPU.
  auto repaints = [&](const RECT* area, std::vector<double>& times) {
    const double cpu0 = ThreadCpuMs(captureThread);
    for (int i = 0; i < rounds; ++i) {
      InvalidateRect(w, area, FALSE);
      const double a = Now();
      DWORD_PTR r = 0;
      SendMessageTimeoutW(w, WM_PAINT, 0, 0, SMTO_NORMAL, 20000, &r);
      PixelAt(area ? POINT{v.x + area->left, v.y + area->top} : POINT{v.x + v.w - 1, v.y + v.h - 1});
      times.push_back(Now() - a);
    }
    return (ThreadCpuMs(captureThread) - cpu0) / rounds;
  };
  const double fullCpu = repaints(nullptr, paints);
  // The least a repaint costs: a 16 x 16 area away from the selection's
  // frame (every repaint also redraws the magnifier where it was and is).
  const RECT corner{8, 8, 24, 24};
  const double smallCpu = repaints(&corner, smallPaints);
  SelectObject(mem2, old2);
  DeleteObject(bmp2);
  DeleteDC(mem2);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  PressKey(VK_ESCAPE);
  WaitCaptureGone();
  if (captureThread) CloseHandle(captureThread);

  double p = Median(paints), b = Median(blits), m = Median(memBlits), wb = Median(windowBlits);
  printf("screen %dx%d, %d rounds (medians; cpu: the capture thread's, mean per repaint or step)\n", v.w, v.h, rounds);
  printf("  BitBlt memory->window  %8.2f ms (full screen, the baseline)\n", wb);
  printf("  BitBlt screen->memory  %8.2f ms (full screen)\n", b);
  printf("  BitBlt memory->memory  %8.2f ms (full screen)\n", m);
  printf("  full overlay repaint   %8.2f ms, cpu %6.2f ms (selection, 3 elements, magnifier)\n", p, fullCpu);
  printf("  ratio full/window blit %8.2f (goal: at most 3)\n", wb > 0 ? p / wb : 0.0);
  printf("  16 x 16 repaint        %8.2f ms, cpu %6.2f ms (with the magnifier's old and new place)\n",
         Median(smallPaints), smallCpu);
  printf("  selection drag step    %8.2f ms, cpu %6.2f ms (%zu steps; input to frame on screen; goal: at most 16)\n",
         Median(selection.times), selection.cpuPerStep, selection.times.size());
  printf("  shape drag step        %8.2f ms, cpu %6.2f ms (%zu steps; input to shape on screen; goal: at most 16)\n",
         Median(shape.times), shape.cpuPerStep, shape.times.size());
  printf("  start to first frame   %8.2f ms\n", firstFrame);
  return 0;
}
