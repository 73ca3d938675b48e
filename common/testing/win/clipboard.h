#pragma once
// The clipboard as another program reads it. The owner may still hold it
// open for a moment after a copy, so every read waits up to `waitMs` for it.
#include <windows.h>

#include <string>

#include "common/testing/win/screen.h"

namespace zq::test {

// CF_BITMAP (or what the system converts to it) as pixels; empty when there
// is no picture or the clipboard stayed busy.
Pixels ReadClipboardBitmap(DWORD waitMs = 3000);
// CF_UNICODETEXT; false when there is none or the clipboard stayed busy.
bool ReadClipboardText(std::wstring* text, DWORD waitMs = 3000);
// Whether the clipboard offers `format` now.
bool ClipboardHas(UINT format);
// Empties the clipboard; false when it stayed busy.
bool ClearClipboard(DWORD waitMs = 3000);
// Waits until the clipboard changed after `sequence` (GetClipboardSequenceNumber).
bool WaitClipboardChange(DWORD sequence, DWORD timeoutMs = 5000);

}  // namespace zq::test
