/*
 * Helpers for the Maindlg files: UTF-8 to wide text, the width and height of a control's position
 * rectangle, and setters that accept a null control and touch a control only when its state
 * differs.
 */
#pragma once
// Small helpers shared by the files of Maindlg (maindlg*.cpp); not for others.
#include <windows.h>

#include <string>

#include "common/win/text_win.h"
#include "core/image_geometry.h"
#include "skinkit/win/skinkit.h"

namespace pictoscope::win::dlg {

inline std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }
inline std::wstring W(const std::string& utf8) { return zq::Utf8ToWide(utf8); }

// A null control measures 0, so callers such as AvailableImageHeight need no checks of their own.
inline int Width(const skinkit::Control* c) { return c ? c->GetPos().right - c->GetPos().left : 0; }
inline int Height(const skinkit::Control* c) { return c ? c->GetPos().bottom - c->GetPos().top : 0; }

inline RectI ToRectI(const RECT& r) { return RectI{r.left, r.top, r.right, r.bottom}; }

inline void SetVisible(skinkit::Control* c, bool visible) {
  if (c && c->IsOwnVisible() != visible) c->SetVisible(visible);
}
inline void SetEnabled(skinkit::Control* c, bool enabled) {
  if (c && c->IsEnabled() != enabled) c->SetEnabled(enabled);
}

// False when the path does not exist or its attributes cannot be read.
inline bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace pictoscope::win::dlg
