/*
 * Runs test waits with a deadline while this thread's messages keep being handled. PumpMessages is
 * the step every loop repeats. PumpFor and WaitUntil wrap it with elapsed-time arithmetic on
 * unsigned DWORD values, so a tick-count wrap still yields the right elapsed time. The window
 * finders and waiters poll through WaitUntil, whose deadline goes through Deadline. Drain waits on
 * another thread's queue with a WM_NULL round trip.
 */
#include "common/testing/win/wait.h"

#include <cwchar>

namespace zq::test {

bool PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Posting the quit again passes its exit code on to the thread's own loop, which would
      // otherwise never see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (!PumpMessages()) return;
    const DWORD spent = GetTickCount() - start;
    // After this check, each wait is at most 10 ms, so ms 25 waits in slices of about 10, 10 and
    // 5.
    if (spent >= ms) return;
    // Wakes for new messages too, so the wait never delays a window's answer.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent < 10 ? ms - spent : 10, QS_ALLINPUT);
  }
}

// The 32-bit build's programs run here under an emulator, several times
// slower; the build sets the factor (1 otherwise).
#ifndef ZQ_DEADLINE_FACTOR
#define ZQ_DEADLINE_FACTOR 1
#endif

DWORD Deadline(DWORD ms) {
  constexpr DWORD factor = ZQ_DEADLINE_FACTOR;
  // Saturates rather than overflowing: with a factor of 3, 10000 becomes 30000, and anything above
  // MAXDWORD / 3 becomes MAXDWORD.
  return ms > MAXDWORD / factor ? MAXDWORD : ms * factor;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  timeoutMs = Deadline(timeoutMs);
  const DWORD start = GetTickCount();
  for (;;) {
    const bool running = PumpMessages();
    // Messages are handled before each check, so a condition that depends on them can be met in
    // the same pass.
    if (done()) return true;
    // A quitting thread ends the wait early; the final done() still counts a condition that came
    // true during the last pump.
    if (!running || GetTickCount() - start >= timeoutMs) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_ALLINPUT);
  }
}

namespace {

struct Search {
  const std::function<bool(HWND)>* match;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (IsWindowVisible(window) && (*s->match)(window)) {
    s->found = window;
    // FALSE stops EnumWindows at the first visible window the predicate accepts.
    return FALSE;
  }
  return TRUE;
}

HWND FindWhere(const std::function<bool(HWND)>& match) {
  Search s{&match, nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

}  // namespace

HWND FindVisibleWindow(const wchar_t* className, const wchar_t* title) {
  // FindWindow returns the first match only, which may be a hidden window of
  // the same class; walk all of them.
  for (HWND w = FindWindowExW(nullptr, nullptr, className, title); w;
       w = FindWindowExW(nullptr, w, className, title)) {
    if (IsWindowVisible(w)) return w;
  }
  return nullptr;
}

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  HWND found = nullptr;
  // The lambda stores each search result, and WaitUntil calls it once more at the end, so found
  // holds the last result: null on timeout.
  WaitUntil([&] { return (found = FindVisibleWindow(className, title)) != nullptr; }, timeoutMs);
  return found;
}

HWND WaitForWindowWhere(const std::function<bool(HWND)>& match, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWhere(match)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitWindowGone(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

bool Activate(HWND window, DWORD timeoutMs) {
  if (!window) return false;
  return WaitUntil(
      [&] {
        // SetForegroundWindow can be refused, so it is tried again on every poll until the
        // deadline.
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        return GetForegroundWindow() == window;
      },
      timeoutMs);
}

bool Drain(HWND window, DWORD timeoutMs) {
  DWORD_PTR result = 0;
  if (!window) return false;
  // SendMessage would call a window of this thread directly instead of going through its queue, so
  // this thread's messages are pumped instead.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    PumpMessages();
    return true;
  }
  // WM_NULL does nothing; the send returns only once the window's thread has answered it, and it
  // gives false when no answer came within the stretched deadline.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, Deadline(timeoutMs), &result) != 0;
}

}  // namespace zq::test
