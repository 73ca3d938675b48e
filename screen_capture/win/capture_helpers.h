#pragma once
// Small Windows helpers of the capture window: local time, file names in the
// ANSI code page, the magnifier frame picture, text with the capture font.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "core/capture_state.h"
#include "core/mosaic.h"
#include "core/toolbar_model.h"

namespace zc {

core::LocalTime LocalNow();
// The capture file name for `t` in the ANSI code page. Characters the code
// page cannot hold are left out (a "?" would make the name unusable).
std::string AnsiFileName(const core::LocalTime& t);
// UTF-16 to the ANSI code page, dropping characters it cannot hold.
std::string WideToAnsiDropping(const std::wstring& wide);

// The magnifier frame picture (resource 105, or 109 at s = 2), decoded once
// and kept; null when it cannot be loaded.
Gdiplus::Bitmap* MagnifierFrame(int scale);

// The text font family ("宋体"), or the first installed CJK face when the
// system has no such face (text would otherwise not be drawn at all).
const Gdiplus::FontFamily* TextFontFamily();
// White text, centred in `box`, anti-aliased with grid fitting.
void DrawCentredText(Gdiplus::Graphics& g, const std::wstring& text, const core::Rect& box, int pixels);

}  // namespace zc
