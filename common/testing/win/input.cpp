#include "common/testing/win/input.h"

#include <cstdlib>
#include <vector>

#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"

namespace zq::test {

namespace {

// Long enough for a window on another thread to take the input off its
// queue before the next event; nothing is asserted on this.
constexpr DWORD kSettleMs = 30;

void Send(std::vector<INPUT>& in, DWORD settleMs = kSettleMs) {
  if (!in.empty()) SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  PumpFor(settleMs);
}

DWORD DownFlag(Button b) {
  switch (b) {
    case Button::kRight: return MOUSEEVENTF_RIGHTDOWN;
    case Button::kMiddle: return MOUSEEVENTF_MIDDLEDOWN;
    default: return MOUSEEVENTF_LEFTDOWN;
  }
}
DWORD UpFlag(Button b) {
  switch (b) {
    case Button::kRight: return MOUSEEVENTF_RIGHTUP;
    case Button::kMiddle: return MOUSEEVENTF_MIDDLEUP;
    default: return MOUSEEVENTF_LEFTUP;
  }
}

POINT CursorNow() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_RCONTROL: case VK_RMENU:
    case VK_DIVIDE: case VK_NUMLOCK: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return i;
}

void AddModifiers(std::vector<INPUT>& in, unsigned modifiers, bool up) {
  const WORD keys[] = {VK_CONTROL, VK_SHIFT, VK_MENU};
  const unsigned bits[] = {kCtrl, kShift, kAlt};
  for (int k = 0; k < 3; ++k) {
    const int i = up ? 2 - k : k;  // released in the reverse order
    if (modifiers & bits[i]) in.push_back(KeyInput(keys[i], up));
  }
}

}  // namespace

LONG AbsoluteCoordinate(LONG v, LONG origin, LONG extent) {
  if (extent <= 0) return 0;
  return static_cast<LONG>(((static_cast<long long>(v) - origin) * 65536 + 32768) / extent);
}

INPUT MouseInput(POINT p, DWORD flags, DWORD data) {
  const RECT vs = VirtualScreen();
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = AbsoluteCoordinate(p.x, vs.left, vs.right - vs.left);
  in.mi.dy = AbsoluteCoordinate(p.y, vs.top, vs.bottom - vs.top);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  in.mi.mouseData = data;
  return in;
}

POINT ClientPoint(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

POINT ClientCentre(HWND window) {
  RECT rc{};
  GetClientRect(window, &rc);
  return ClientPoint(window, rc.right / 2, rc.bottom / 2);
}

namespace {

// Waits until the thread of the window under `p` went back to its queue
// twice: it has taken the move and what the display server echoes of it.
void DrainWindowAt(POINT p) {
  HWND w = WindowFromPoint(p);
  if (!w || GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) return;
  for (int i = 0; i < 2; ++i) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, Deadline(1000), &r)) return;
  }
}

}  // namespace

bool MoveTo(POINT p) {
  // Under wine on X a move is also a pointer warp, which the display server
  // echoes back as a move to the same place, to whichever thread holds the
  // pointer then (a window of another thread that grabbed it for a drag or
  // for being full screen). A thread busy painting takes that echo late: it
  // can put the pointer back where an earlier move went. So the move counts
  // once the window under it has taken it and the pointer is still there,
  // and is sent again otherwise.
  auto there = [&] {
    const POINT now = CursorNow();
    return now.x == p.x && now.y == p.y;
  };
  bool arrived = false;
  for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
    std::vector<INPUT> in{MouseInput(p, MOUSEEVENTF_MOVE)};
    Send(in, 0);
    if (!WaitUntil(there, 1000)) continue;
    DrainWindowAt(p);
    PumpMessages();
    arrived = there();
  }
  PumpFor(kSettleMs);
  return arrived;
}

void ButtonDown(Button b) {
  std::vector<INPUT> in{MouseInput(CursorNow(), DownFlag(b))};
  Send(in);
}

void ButtonUp(Button b) {
  std::vector<INPUT> in{MouseInput(CursorNow(), UpFlag(b))};
  Send(in);
}

void Click(POINT p, Button b, DWORD holdMs) {
  // The pointer arrives first (hover, hit test), then the button, as a hand does it.
  MoveTo(p);
  std::vector<INPUT> down{MouseInput(p, DownFlag(b))};
  Send(down, holdMs);
  std::vector<INPUT> up{MouseInput(p, UpFlag(b))};
  Send(up);
}

void DoubleClick(POINT p) {
  MoveTo(p);
  std::vector<INPUT> first{MouseInput(p, MOUSEEVENTF_LEFTDOWN), MouseInput(p, MOUSEEVENTF_LEFTUP)};
  Send(first, 50);
  std::vector<INPUT> second{MouseInput(p, MOUSEEVENTF_LEFTDOWN), MouseInput(p, MOUSEEVENTF_LEFTUP)};
  Send(second, 100);
}

void Drag(POINT from, POINT to, int steps, Button b) {
  if (steps < 1) steps = 1;
  MoveTo(from);
  std::vector<INPUT> down{MouseInput(from, DownFlag(b))};
  Send(down);
  for (int i = 1; i <= steps; ++i) {
    MoveTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  std::vector<INPUT> up{MouseInput(to, UpFlag(b))};
  Send(up);
}

void Wheel(POINT p, int notches) {
  MoveTo(p);
  std::vector<INPUT> in;
  const DWORD delta = static_cast<DWORD>(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
  for (int i = 0; i < std::abs(notches); ++i) in.push_back(MouseInput(p, MOUSEEVENTF_WHEEL, delta));
  Send(in, 60);
}

void PressKey(WORD vk, unsigned modifiers, int times) {
  std::vector<INPUT> in;
  AddModifiers(in, modifiers, false);
  for (int i = 0; i < times; ++i) {
    in.push_back(KeyInput(vk, false));
    in.push_back(KeyInput(vk, true));
  }
  AddModifiers(in, modifiers, true);
  Send(in, 40);
}

void KeyDown(WORD vk) {
  std::vector<INPUT> in{KeyInput(vk, false)};
  Send(in);
}

void KeyUp(WORD vk) {
  std::vector<INPUT> in{KeyInput(vk, true)};
  Send(in);
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> in;
  for (wchar_t c : text) {
    for (bool up : {false, true}) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = c;
      i.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      in.push_back(i);
    }
  }
  Send(in, 40);
}

}  // namespace zq::test
