#pragma once
// Drawing helpers of the kit (internal): colours with alpha, image
// descriptors, borders and text, into a device context.
#include <windows.h>

#include <string>

namespace skinkit {

class PaintManager;

namespace render {

// While a layered window paints, its 32-bit surface (top-down BGRA): opaque
// GDI fills then also set the alpha they leave at 0. Null clears it.
void SetLayeredSurface(HDC hdc, BYTE* bits, SIZE size);

// Fills rc with an ARGB colour (alpha blended when not opaque).
void FillColor(HDC hdc, const RECT& rc, DWORD argb);
// Border of width size (rounded when radii are given).
void DrawBorder(HDC hdc, const RECT& rc, DWORD argb, int size, SIZE round);
// Draws an image descriptor (file name or "file='..' dest='..' source='..'
// corner='..' fade='..'") inside rcControl, clipped to rcPaint. Returns false
// when the image cannot be found or decoded.
bool DrawImage(HDC hdc, PaintManager* pm, const RECT& rcControl, const RECT& rcPaint, const std::wstring& desc);
// Plain text with DrawText flags; font index per the paint manager.
void DrawText(HDC hdc, PaintManager* pm, RECT rc, const std::wstring& text, DWORD argb, int font, UINT style);
// Markup text (<f n>, <c #..>, <b>, <i>, <u>, <n>, <a>); single-line unless
// DT_WORDBREAK; honours DT_CENTER/DT_RIGHT/DT_VCENTER/DT_BOTTOM and
// DT_END_ELLIPSIS.
void DrawMarkupText(HDC hdc, PaintManager* pm, RECT rc, const std::wstring& text, DWORD argb, int font,
                    UINT style);
// Size text takes in font (width limited to maxWidth when word-wrapping).
SIZE MeasureText(HDC hdc, PaintManager* pm, const std::wstring& text, int font, UINT style, int maxWidth,
                 bool markup);

}  // namespace render
}  // namespace skinkit
