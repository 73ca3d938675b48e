#pragma once
// Waiting in tests and the tour: every wait has a deadline and handles this
// thread's messages meanwhile, so windows the caller owns keep working and a
// test fails on a condition, never hangs on it.
#include <windows.h>

#include <functional>

namespace zq::test {

// Handles this thread's queued messages once. A WM_QUIT is put back for the
// thread's own loop and ends the pumping: false then.
bool PumpMessages();
// Lets `ms` pass while handling this thread's messages (settling, never
// a substitute for waiting on a condition). Returns early on WM_QUIT.
void PumpFor(DWORD ms);
// A deadline of `ms` stretched for a slow runner: three times longer in the
// 32-bit build, whose programs run here under an emulator, else as given.
// Every wait of this kit takes its deadline through it; a condition that
// holds early still ends the wait at once.
DWORD Deadline(DWORD ms);

// Polls `done` (handling messages between polls) until it holds or
// `timeoutMs` (through Deadline) passed (or the thread is quitting); returns
// whether it held, checked once more at the end.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// A visible top-level window by class and/or title (null matches any);
// null when there is none.
HWND FindVisibleWindow(const wchar_t* className, const wchar_t* title);
// Waits for such a window; null when none appeared in time.
HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs = 10000);
// The first visible top-level window `match` accepts, waited for; null on timeout.
HWND WaitForWindowWhere(const std::function<bool(HWND)>& match, DWORD timeoutMs = 10000);
// Waits until `window` is destroyed or hidden.
bool WaitWindowGone(HWND window, DWORD timeoutMs = 10000);

// Makes `window` the foreground window so typed keys reach it; false when it
// did not become so in time.
bool Activate(HWND window, DWORD timeoutMs = 3000);

// Waits until `window`'s thread handled everything queued before this call
// (a round trip through its message queue).
bool Drain(HWND window, DWORD timeoutMs = 5000);

}  // namespace zq::test
