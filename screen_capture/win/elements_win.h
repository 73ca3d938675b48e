#pragma once
// Drawing, dragging and cursors of the annotation elements.
#include <windows.h>

#include "core/elements.h"
#include "core/mosaic.h"

namespace zc {

// Draws one element with GDI+ onto `dc` (a DC over the 32-bit top-down DIB
// `target`); mosaics sample `source` with cells of `cell`, inside `clip`.
// `inProgress`: the shape being drawn (a long stroke goes in pieces).
// `area`: only pixels inside it change (empty: anywhere).
void DrawElement(HDC dc, const core::Element& e, const core::PixelView& target,
                 const core::ConstPixelView& source, int cell, const core::Rect& clip, bool inProgress = false,
                 const core::Rect& area = core::Rect{});
// The element's tracker when it is selected.
void DrawElementTracker(HDC dc, const core::Element& e);
// Drags a picked element; returns whether something changed.
bool TrackElement(core::Element& e, HWND wnd, POINT p, bool allowInvert);
// WM_SETCURSOR of a selected element's tracker.
bool ElementSetCursor(const core::Element& e, HWND wnd, UINT hitArea);

}  // namespace zc
