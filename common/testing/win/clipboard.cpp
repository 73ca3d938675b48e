/*
 * Reads and clears the system clipboard for tests. Each reader opens it through ScopedClipboard,
 * which may wait up to waitMs, and gives up with an empty or false result when it stays busy.
 * WaitClipboardChange polls the clipboard sequence number instead and needs no open clipboard.
 */
#include "common/testing/win/clipboard.h"

#include "common/testing/win/wait.h"
#include "common/win/scoped.h"

namespace zq::test {

Pixels ReadClipboardBitmap(DWORD waitMs) {
  ScopedClipboard clip(nullptr, waitMs);
  if (!clip.Opened()) return Pixels{};
  return FromBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
}

bool ReadClipboardText(std::wstring* text, DWORD waitMs) {
  ScopedClipboard clip(nullptr, waitMs);
  if (!clip.Opened()) return false;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return false;
  const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
  if (!chars) return false;
  // Never read past the block, even when the text lacks its terminator.
  const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
  size_t n = 0;
  while (n < capacity && chars[n]) ++n;
  text->assign(chars, n);
  GlobalUnlock(data);
  return true;
}

// Needs no open clipboard, so it does not wait for a busy owner.
bool ClipboardHas(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

bool ClearClipboard(DWORD waitMs) {
  ScopedClipboard clip(nullptr, waitMs);
  return clip.Opened() && EmptyClipboard() != FALSE;
}

// Any copy after `sequence` was read bumps the number; pass a value read before the action, or a
// change that already happened is missed.
bool WaitClipboardChange(DWORD sequence, DWORD timeoutMs) {
  return WaitUntil([&] { return GetClipboardSequenceNumber() != sequence; }, timeoutMs);
}

}  // namespace zq::test
