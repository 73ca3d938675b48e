#pragma once
// Where a finished capture goes: the clipboard and an image file.
#include <windows.h>

#include <string>

namespace zc {

// Writes the bitmap to `ansiPath` with the platform encoder that lists the
// path's extension (".png", ".bmp", ".jpg", ".jpeg", ...). False when no
// encoder matches or writing fails.
bool SaveBitmapToFile(HBITMAP bitmap, const std::string& ansiPath);

// Puts a copy of the bitmap on the clipboard as CF_BITMAP, owned by `owner`.
// Another program may hold the clipboard for a moment, so opening is tried
// three times; placing the bitmap is tried twice. False when it never got
// there.
bool PutBitmapOnClipboard(HWND owner, HBITMAP bitmap);

// The encoder CLSID for a file name's extension; false when none lists it.
bool EncoderForPath(const std::wstring& path, CLSID* clsid);

}  // namespace zc
