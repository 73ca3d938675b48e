#pragma once
// Where a finished capture goes: the clipboard, an image file, and what the
// host is told.
#include <windows.h>

#include <string>

#include "core/geometry.h"
#include "win/capture_globals.h"

namespace zc {

enum class OutputStatus {
  kOk,
  kNoImage,        // nothing was rendered
  kNoEncoder,      // no encoder lists the path's extension
  kWriteFailed,    // the encoder could not write the file (missing folder, no access, ...)
  kClipboardBusy,  // another program kept the clipboard
};

// A bitmap (compatible with the screen) of `area` of what `source` holds;
// null when it cannot be made.
[[nodiscard]] HBITMAP CopySelection(HDC source, const core::Rect& area);

// Writes the bitmap to `ansiPath` with the platform encoder that lists the
// path's extension (".png", ".bmp", ".jpg", ".jpeg", ...).
[[nodiscard]] OutputStatus SaveBitmapToFile(HBITMAP bitmap, const std::string& ansiPath);

// Puts a copy of the bitmap on the clipboard as CF_BITMAP, owned by `owner`.
// Another program may hold the clipboard for a moment, so opening is tried
// a few times; placing the bitmap is tried twice.
[[nodiscard]] OutputStatus PutBitmapOnClipboard(HWND owner, HBITMAP bitmap);

struct Delivery {
  OutputStatus clipboard = OutputStatus::kNoImage;
  OutputStatus file = OutputStatus::kNoImage;  // kOk also when no file was asked for
  std::string reportedPath;  // what the callback gets: the named file, only when it was written
};
// Clipboard first, then the named file (`path`, or with none an auto-saved
// one when the contract asks for it).
[[nodiscard]] Delivery Deliver(HWND owner, HBITMAP image, const std::string& path, const HostContract& host);

}  // namespace zc
