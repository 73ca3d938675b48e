#pragma once
// Real input and screen pictures for the tour: the mouse and keyboard go
// through the system's input queue (SendInput), exactly as a person's would,
// and pictures are read back from the screen.
#include <windows.h>

#include <string>

namespace zqhost {

// Absolute pointer moves and clicks, in screen coordinates.
void MoveTo(POINT p);
void Click(POINT p);
void DoubleClick(POINT p);
void RightClick(POINT p);
// Press at `from`, move in steps, release at `to`.
void Drag(POINT from, POINT to);
void Wheel(POINT p, int notches);  // positive: away from the user
// A virtual key, optionally with Ctrl held.
void PressKey(WORD vk, bool ctrl = false);
// Unicode text typed character by character.
void TypeText(const std::wstring& text);

// Screen colour at a point, as 0xRRGGBB.
unsigned PixelAt(POINT p);

// A fingerprint of what the screen shows in the rectangle, to tell whether a
// click changed the picture.
unsigned long long AreaHash(const RECT& area);

// Saves the rectangle of the screen as a PNG (GDI+ must be started).
bool SaveScreenPng(const RECT& area, const std::wstring& path);
// A window's rectangle with a margin, kept inside the virtual screen.
RECT AreaAround(HWND window, int margin = 10);
RECT VirtualScreen();

// Brings a window to the front so that keys reach it.
void Activate(HWND window);

// Top-level window of another or this process by class and/or title.
HWND WaitForTopLevel(const wchar_t* className, const wchar_t* title, DWORD timeoutMs);

}  // namespace zqhost
