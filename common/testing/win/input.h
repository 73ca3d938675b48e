#pragma once
// Real input for tests and the tour: the mouse and the keyboard go through
// the system's input queue (SendInput), as a person's would, so windows see
// the same messages, hit tests, captures and focus changes. Points are in
// screen (virtual-desktop) coordinates. Each call handles this thread's
// messages for a moment afterwards, so windows the caller owns see the input
// in order before the next call.
#include <windows.h>

#include <string>

namespace zq::test {

enum Modifier : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
enum class Button { kLeft, kRight, kMiddle };

// The absolute mouse coordinate (0..65535) of screen coordinate `v` on an
// axis of the virtual desktop starting at `origin`, `extent` pixels long.
// This rounding lands exactly on the pixel; others are one pixel off.
LONG AbsoluteCoordinate(LONG v, LONG origin, LONG extent);
// A mouse INPUT at `p` (absolute over the virtual desktop) with `flags`.
INPUT MouseInput(POINT p, DWORD flags, DWORD data = 0);
// A point of a window's client area in screen coordinates.
POINT ClientPoint(HWND window, int x, int y);
// The centre of a window's client area in screen coordinates.
POINT ClientCentre(HWND window);

// Moves the pointer and waits until the system reports it there; false
// when it did not arrive in time.
bool MoveTo(POINT p);
// A press or release at the pointer's current place.
void ButtonDown(Button b = Button::kLeft);
void ButtonUp(Button b = Button::kLeft);
// Move, press, hold `holdMs` (windows that ask whether the button is down
// while they decide see it down), release.
void Click(POINT p, Button b = Button::kLeft, DWORD holdMs = 30);
// Two clicks 50 ms apart: a double click for the window under the pointer.
void DoubleClick(POINT p);
// Press at `from`, move there in `steps` moves, release at `to`.
void Drag(POINT from, POINT to, int steps = 8, Button b = Button::kLeft);
// `notches` wheel notches at `p`; positive turns away from the user (up).
void Wheel(POINT p, int notches);

// A virtual key pressed and released `times` times with `modifiers`
// (a Modifier mask) held around all of them.
void PressKey(WORD vk, unsigned modifiers = kNoModifier, int times = 1);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
// Unicode text typed character by character (any script, no layout needed).
void TypeText(const std::wstring& text);

}  // namespace zq::test
