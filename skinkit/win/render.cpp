/*
 * Drawing helpers for painting skinned windows: solid fills, borders, images named by a descriptor
 * string, plain and markup text, and text measurement. Images come from the paint manager's
 * package at its DPI scale, and fonts come from its font table. For layered windows,
 * SetLayeredSurface registers the current DC and its pixels per thread, so that MarkOpaque can fix
 * the alpha GDI leaves after FillRect, while AlphaGuard restores alpha around GDI text. Markup
 * text is first broken into lines of measured pieces by LayoutMarkup, then either drawn by
 * DrawMarkupText or summed by MeasureText.
 */
#include "skinkit/win/render.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "common/win/scoped.h"
#include "skinkit/core/attr.h"
#include "skinkit/core/markup.h"
#include "skinkit/win/package.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/util.h"

namespace skinkit::render {
namespace {

using util::ToUtf8;
using util::ToWide;

Gdiplus::Color ToColor(DWORD argb) { return Gdiplus::Color(argb); }

// COLORREF holds only red, green and blue, so the alpha byte is dropped: 0x80FF0000 gives
// RGB(255,0,0).
COLORREF ToColorRef(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// Keeps the alpha channel of a layered surface intact around GDI text, which
// writes alpha 0 into the pixels it touches.
class AlphaGuard {
 public:
  // Inactive unless pm is layered and has off-screen bits; it then saves the alpha of each pixel
  // of rc, clipped to the surface.
  AlphaGuard(PaintManager* pm, const RECT& rc) {
    if (!pm || !pm->IsLayered()) return;
    bits_ = pm->GetOffscreenBits(&size_);
    if (!bits_) return;
    // Clipping example: rc {-5,10,300,20} on a 200x100 surface becomes {0,10,200,20}.
    rc_.left = std::max<LONG>(0, rc.left);
    rc_.top = std::max<LONG>(0, rc.top);
    rc_.right = std::min<LONG>(size_.cx, rc.right);
    rc_.bottom = std::min<LONG>(size_.cy, rc.bottom);
    // Nothing left after clipping: bits_ is cleared so the destructor does nothing.
    if (rc_.right <= rc_.left || rc_.bottom <= rc_.top) {
      bits_ = nullptr;
      return;
    }
    // Saved row by row, in the same order the destructor walks, so saved_[i] matches the i-th
    // pixel there.
    for (LONG y = rc_.top; y < rc_.bottom; ++y)
      for (LONG x = rc_.left; x < rc_.right; ++x) saved_.push_back(Pixel(x, y)[3]);
  }
  // Only pixels that GDI turned fully transparent and that were not transparent before are
  // changed; untouched pixels keep their alpha.
  ~AlphaGuard() {
    if (!bits_) return;
    size_t i = 0;
    for (LONG y = rc_.top; y < rc_.bottom; ++y)
      for (LONG x = rc_.left; x < rc_.right; ++x, ++i) {
        BYTE* p = Pixel(x, y);
        if (p[3] == 0 && saved_[i] != 0) {
          // GDI wrote an unpremultiplied colour; restore the old coverage.
          BYTE a = saved_[i];
          // Premultiplies by the saved alpha: colour 200 with saved alpha 128 becomes 200*128/255
          // = 100.
          p[0] = static_cast<BYTE>(p[0] * a / 255);
          p[1] = static_cast<BYTE>(p[1] * a / 255);
          p[2] = static_cast<BYTE>(p[2] * a / 255);
          p[3] = a;
        }
      }
  }

 private:
  // Top-down DIB rows.
  BYTE* Pixel(LONG x, LONG y) { return bits_ + (static_cast<size_t>(y) * size_.cx + x) * 4; }
  // Null means the guard is inactive.
  BYTE* bits_ = nullptr;
  SIZE size_{};
  RECT rc_{};
  // One alpha byte per pixel of rc_.
  std::vector<BYTE> saved_;
};

void DrawPart(Gdiplus::Graphics& g, Gdiplus::Image* img, int dl, int dt, int dw, int dh, int sl, int st, int sw,
              int sh, Gdiplus::ImageAttributes* attrs) {
  // Zero or negative sizes occur for nine-grid cells when the corners are as large as the
  // destination or source; they are skipped.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  g.DrawImage(img, Gdiplus::Rect(dl, dt, dw, dh), sl, st, sw, sh, Gdiplus::UnitPixel, attrs);
}

// The DC and top-down BGRA bits of the layered window being painted on this thread.
struct LayeredSurface {
  HDC dc = nullptr;
  BYTE* bits = nullptr;
  SIZE size{};
};
thread_local LayeredSurface t_surface;

// GDI writes colour but leaves alpha 0: make what it just filled opaque.
void MarkOpaque(HDC hdc, const RECT& rc) {
  // Acts only on the registered DC; fills into any other DC are left as they are.
  if (!t_surface.bits || hdc != t_surface.dc) return;
  RECT clip;
  // Limited to the clip box, so pixels outside the current clip, which FillRect did not touch,
  // keep their alpha.
  if (GetClipBox(hdc, &clip) == ERROR) return;
  RECT r;
  if (!IntersectRect(&r, &rc, &clip)) return;
  r.left = std::max<LONG>(0, r.left);
  r.top = std::max<LONG>(0, r.top);
  r.right = std::min<LONG>(t_surface.size.cx, r.right);
  r.bottom = std::min<LONG>(t_surface.size.cy, r.bottom);
  // GDI may batch drawing calls; flushing makes the fill land in the bits before alpha is written
  // into them.
  GdiFlush();
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* row = t_surface.bits + (static_cast<size_t>(y) * t_surface.size.cx) * 4;
    // Byte 3 of each BGRA pixel is alpha.
    for (LONG x = r.left; x < r.right; ++x) row[x * 4 + 3] = 0xFF;
  }
}

}  // namespace

void SetLayeredSurface(HDC hdc, BYTE* bits, SIZE size) {
  // Null bits clears the registration; the DC is nulled too, so MarkOpaque never matches it.
  t_surface.dc = bits ? hdc : nullptr;
  t_surface.bits = bits;
  t_surface.size = size;
}

void FillColor(HDC hdc, const RECT& rc, DWORD argb) {
  // A fully transparent colour or an empty rectangle draws nothing.
  if ((argb >> 24) == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
  // Opaque colours use plain GDI plus MarkOpaque; partly transparent colours are blended by GDI+.
  if ((argb >> 24) == 0xFF) {
    const zq::ScopedBrush b(CreateSolidBrush(ToColorRef(argb)));
    ::FillRect(hdc, &rc, b);
    MarkOpaque(hdc, rc);
    return;
  }
  Gdiplus::Graphics g(hdc);
  Gdiplus::SolidBrush brush(ToColor(argb));
  g.FillRectangle(&brush, Gdiplus::Rect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
}

void DrawBorder(HDC hdc, const RECT& rc, DWORD argb, int size, SIZE round) {
  if (size <= 0 || (argb >> 24) == 0) return;
  Gdiplus::Graphics g(hdc);
  Gdiplus::Pen pen(ToColor(argb), static_cast<Gdiplus::REAL>(size));
  pen.SetAlignment(Gdiplus::PenAlignmentInset);
  // With an inset pen the rectangle is moved in by half the width: size 4 on {0,0,100,50} gives
  // RectF(2,2,96,46).
  Gdiplus::RectF r(rc.left + size / 2.0f, rc.top + size / 2.0f, rc.right - rc.left - size * 1.0f,
                   rc.bottom - rc.top - size * 1.0f);
  // Rounded corners: four arcs of round.cx by round.cy, clockwise from the top-left, closed into
  // one path.
  if (round.cx > 0 && round.cy > 0) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath path;
    float w = static_cast<float>(round.cx), h = static_cast<float>(round.cy);
    path.AddArc(r.X, r.Y, w, h, 180, 90);
    path.AddArc(r.GetRight() - w, r.Y, w, h, 270, 90);
    path.AddArc(r.GetRight() - w, r.GetBottom() - h, w, h, 0, 90);
    path.AddArc(r.X, r.GetBottom() - h, w, h, 90, 90);
    path.CloseFigure();
    g.DrawPath(&pen, &path);
  } else {
    g.DrawRectangle(&pen, r);
  }
}

// Returns false only when desc cannot be used (empty, unparsable, no package, no image); otherwise
// true, even when nothing ends up drawn.
bool DrawImage(HDC hdc, PaintManager* pm, const RECT& rcControl, const RECT& rcPaint, const std::wstring& desc) {
  if (desc.empty() || !pm) return false;
  core::ImageDesc d;
  if (!core::ParseImageDesc(ToUtf8(desc), d)) return false;
  auto package = pm->GetPackage();
  if (!package) return false;
  int scale = pm->GetDpiScale();
  const ImageInfo* info = package->GetImage(ToWide(d.file), scale);
  if (!info || !info->image) return false;
  // Source rectangles are written against the 100 % image; a double-size
  // file doubles them.
  int srcMul = info->doubleSize ? 2 : 1;
  // Without a source the whole image is used; a given source is clamped to the image's bounds.
  RECT src{0, 0, info->width, info->height};
  if (d.hasSource) {
    core::Rect s2 = core::ScaleRect(d.source, srcMul * 100);
    src = RECT{std::max(0, s2.left), std::max(0, s2.top), std::min<int>(s2.right, info->width),
               std::min<int>(s2.bottom, info->height)};
  }
  RECT dst = rcControl;
  // dest is relative to the control's top-left and scaled by the window's DPI; without it the
  // image fills the control.
  if (d.hasDest) {
    core::Rect sd = core::ScaleRect(d.dest, scale);
    dst = RECT{rcControl.left + sd.left, rcControl.top + sd.top, rcControl.left + sd.right,
               rcControl.top + sd.bottom};
  }
  RECT clip;
  // No part of the destination is in the paint rectangle: counts as drawn. The clip is then also
  // limited to the control.
  if (!IntersectRect(&clip, &dst, &rcPaint)) return true;
  IntersectRect(&clip, &clip, &rcControl);

  Gdiplus::Graphics g(hdc);
  g.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  // Equal sizes copy pixels one to one; any stretch uses bicubic.
  g.SetInterpolationMode(dw == sw && dh == sh ? Gdiplus::InterpolationModeNearestNeighbor
                                              : Gdiplus::InterpolationModeHighQualityBicubic);
  Gdiplus::ImageAttributes attrs;
  Gdiplus::ImageAttributes* pattrs = nullptr;
  // fade scales the alpha channel: fade 128 draws at about half opacity (128/255).
  if (d.fade < 255) {
    Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, d.fade / 255.0f, 0},
                               {0, 0, 0, 0, 1}}};
    attrs.SetColorMatrix(&m);
    pattrs = &attrs;
  }
  if (d.mask) {
    // Alpha is forced to 0xFF so the key matches opaque pixels of the mask colour, which then
    // become transparent.
    attrs.SetColorKey(Gdiplus::Color(d.mask | 0xFF000000), Gdiplus::Color(d.mask | 0xFF000000));
    pattrs = &attrs;
  }
  // When the wrap mode can be set, attrs are used even with no fade or mask.
  if (attrs.SetWrapMode(Gdiplus::WrapModeTileFlipXY) == Gdiplus::Ok && !pattrs) pattrs = &attrs;
  Gdiplus::Image* img = info->image;
  // A source or destination that ends before it starts (source beyond the
  // picture, inverted rectangles) draws nothing.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return true;
  if (d.xtiled || d.ytiled) {
    // A tiled axis repeats the source size unscaled; an untiled axis stretches to the destination.
    int tw = d.xtiled ? sw : dw, th = d.ytiled ? sh : dh;
    // Only the tiles that meet the clip: a huge destination with small tiles
    // must not mean millions of draw calls.
    int firstX = dst.left + std::max<int>(0, (clip.left - dst.left) / tw) * tw;
    int firstY = dst.top + std::max<int>(0, (clip.top - dst.top) / th) * th;
    for (int y = firstY; y < dst.bottom && y < clip.bottom; y += th)
      for (int x = firstX; x < dst.right && x < clip.right; x += tw)
        DrawPart(g, img, x, y, tw, th, src.left, src.top, sw, sh, pattrs);
    return true;
  }
  core::Rect c = d.corner;
  // Corners are given against the 100 % image, like the source rectangle.
  if (c.left || c.top || c.right || c.bottom) {
    // Nine-grid: corners keep their size, edges and middle stretch.
    int sl = c.left * srcMul, st = c.top * srcMul, sr = c.right * srcMul, sb = c.bottom * srcMul;
    int dl = core::ScaleValue(c.left, scale), dt = core::ScaleValue(c.top, scale);
    int dr = core::ScaleValue(c.right, scale), db = core::ScaleValue(c.bottom, scale);
    // Each entry is {start, width}: left corner, stretched middle, right corner. With dw 100 and
    // dl = dr = 10, the middle starts 10 in and is 80 wide.
    int xs[3][2] = {{dst.left, dl}, {dst.left + dl, dw - dl - dr}, {dst.right - dr, dr}};
    int ys[3][2] = {{dst.top, dt}, {dst.top + dt, dh - dt - db}, {dst.bottom - db, db}};
    int sxs[3][2] = {{src.left, sl}, {src.left + sl, sw - sl - sr}, {src.right - sr, sr}};
    int sys[3][2] = {{src.top, st}, {src.top + st, sh - st - sb}, {src.bottom - sb, sb}};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi) {
        // hole leaves the centre cell unpainted.
        if (d.hole && xi == 1 && yi == 1) continue;
        DrawPart(g, img, xs[xi][0], ys[yi][0], xs[xi][1], ys[yi][1], sxs[xi][0], sys[yi][0], sxs[xi][1],
                 sys[yi][1], pattrs);
      }
    return true;
  }
  // No tiling and no corners: one stretch of the source over the destination.
  DrawPart(g, img, dst.left, dst.top, dw, dh, src.left, src.top, sw, sh, pattrs);
  return true;
}

void DrawText(HDC hdc, PaintManager* pm, RECT rc, const std::wstring& text, DWORD argb, int font, UINT style) {
  if (text.empty() || rc.right <= rc.left) return;
  AlphaGuard guard(pm, rc);
  // The font is selected for this scope only.
  const zq::ScopedSelect selected(hdc, pm->GetFont(font));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, ToColorRef(argb));
  // DT_NOPREFIX makes '&' draw literally.
  UINT flags = style | DT_NOPREFIX;
  // Word break wins over single line.
  if (flags & DT_WORDBREAK) flags &= ~DT_SINGLELINE;
  // With neither flag and no newline the text is made single-line, so DrawTextW's own vertical
  // centring applies.
  if (!(flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE) && text.find(L'\n') == std::wstring::npos)
    flags |= DT_SINGLELINE;
  // Example: room 100 and text height 40 move the top down by 30 when centred, or 60 for
  // DT_BOTTOM; text taller than room is not moved.
  if ((flags & (DT_VCENTER | DT_BOTTOM)) && !(flags & DT_SINGLELINE)) {
    // DrawText centres vertically only single lines: measure and offset.
    RECT calc = rc;
    ::DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &calc, flags | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    int room = rc.bottom - rc.top;
    if (h < room) rc.top += (flags & DT_BOTTOM) ? room - h : (room - h) / 2;
  }
  ::DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
}

namespace {

// One run of text on one line, with its font, colour, measured width and font metrics.
struct Piece {
  std::wstring text;
  HFONT font;
  COLORREF color;
  int width;
  int height;
  int ascent;
};

// A run's own font (bold, italic, underlined) is made here and kept in
// `owned` until the text is drawn.
HFONT RunFont(PaintManager* pm, int baseFont, const core::TextRun& r, std::vector<zq::ScopedFont>& owned) {
  // A negative run font means the caller's base font.
  int idx = r.font >= 0 ? r.font : baseFont;
  HFONT f = pm->GetFont(idx);
  if (!r.bold && !r.italic && !r.underline) return f;
  LOGFONTW lf{};
  // Copies the base font's LOGFONT, so the run font differs only in bold, italic or underline.
  GetObjectW(f, sizeof lf, &lf);
  if (r.bold) lf.lfWeight = FW_BOLD;
  if (r.italic) lf.lfItalic = TRUE;
  if (r.underline) lf.lfUnderline = TRUE;
  // The new font lives in owned; the returned handle stays valid as long as that vector does.
  owned.emplace_back(CreateFontIndirectW(&lf));
  return owned.back();
}

// Breaks markup into lines of pieces that fit maxWidth (0 = no limit).
std::vector<std::vector<Piece>> LayoutMarkup(HDC hdc, PaintManager* pm, const std::wstring& text, DWORD argb,
                                             int font, bool wrap, int maxWidth,
                                             std::vector<zq::ScopedFont>& owned) {
  // Starts with one empty line; x is the width already used on the current line.
  std::vector<std::vector<Piece>> lines(1);
  int x = 0;
  for (const core::TextRun& r : core::ParseMarkup(text)) {
    if (r.lineBreak) {
      lines.emplace_back();
      x = 0;
      continue;
    }
    HFONT f = RunFont(pm, font, r, owned);
    // Colour order: the run's own colour, then the default link colour for links, then argb.
    DWORD col = r.hasColor ? r.color : (r.link ? pm->GetDefaultLinkColor() : argb);
    const zq::ScopedSelect selected(hdc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    std::wstring rest = r.text;
    while (!rest.empty()) {
      // Each '\n' in the run's text ends the current line.
      size_t nl = rest.find(L'\n');
      std::wstring part = rest.substr(0, nl);
      rest = nl == std::wstring::npos ? L"" : rest.substr(nl + 1);
      bool hadBreak = nl != std::wstring::npos;
      while (!part.empty()) {
        int fit = static_cast<int>(part.size());
        SIZE sz{};
        if (wrap && maxWidth > 0) {
          INT fitChars = 0;
          // fitChars is how many characters fit in the width still free on this line.
          GetTextExtentExPointW(hdc, part.c_str(), static_cast<int>(part.size()), std::max(0, maxWidth - x),
                                &fitChars, nullptr, &sz);
          fit = fitChars;
          if (fit < static_cast<int>(part.size())) {
            // Prefer a break after a space within the fitting part.
            size_t sp = part.find_last_of(L' ', fit > 0 ? fit - 1 : 0);
            if (fit > 0 && sp != std::wstring::npos && sp > 0) fit = static_cast<int>(sp) + 1;
            // At the start of a line at least one character is taken, so the loop always advances;
            // later on a line, zero fit moves to a new line.
            if (fit == 0 && x == 0) fit = 1;  // at least one character per line
          }
        }
        // Nothing fits in the rest of this line: start a new one and retry the same part with the
        // full width.
        if (fit == 0) {
          lines.emplace_back();
          x = 0;
          continue;
        }
        std::wstring chunk = part.substr(0, fit);
        // Measured again for the chunk actually taken.
        GetTextExtentPoint32W(hdc, chunk.c_str(), static_cast<int>(chunk.size()), &sz);
        lines.back().push_back(Piece{chunk, f, ToColorRef(col), sz.cx, tm.tmHeight, tm.tmAscent});
        x += sz.cx;
        part.erase(0, fit);
        // What is left of the part goes on a new line.
        if (!part.empty()) {
          lines.emplace_back();
          x = 0;
        }
      }
      if (hadBreak) {
        lines.emplace_back();
        x = 0;
      }
    }
  }
  return lines;
}

}  // namespace

void DrawMarkupText(HDC hdc, PaintManager* pm, RECT rc, const std::wstring& text, DWORD argb, int font,
                    UINT style) {
  if (text.empty() || rc.right <= rc.left) return;
  AlphaGuard guard(pm, rc);
  std::vector<zq::ScopedFont> owned;
  bool wrap = (style & DT_WORDBREAK) != 0;
  int width = rc.right - rc.left;
  auto lines = LayoutMarkup(hdc, pm, text, argb, font, wrap, width, owned);
  // A trailing newline leaves an empty last line; it is dropped so it adds no height.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  int total = 0;
  std::vector<int> heights, ascents;
  for (auto& line : lines) {
    int h = 0, a = 0;
    for (auto& p : line) {
      h = std::max(h, p.height);
      a = std::max(a, p.ascent);
    }
    // An empty line takes the base font's height and ascent.
    if (h == 0) {
      TEXTMETRICW tm{};
      const zq::ScopedSelect selected(hdc, pm->GetFont(font));
      GetTextMetricsW(hdc, &tm);
      h = tm.tmHeight;
      a = tm.tmAscent;
    }
    heights.push_back(h);
    ascents.push_back(a);
    total += h;
  }
  int y = rc.top;
  int room = rc.bottom - rc.top;
  // The offset can be negative when the text is taller than rc; the clip then cuts it.
  if (style & DT_VCENTER) y += (room - total) / 2;
  else if (style & DT_BOTTOM) y += room - total;
  SetBkMode(hdc, TRANSPARENT);
  const zq::ScopedRegion clip(CreateRectRgnIndirect(&rc));
  // Restored before the run fonts go: the last one drawn is still selected.
  const zq::ScopedSaveDC saved(hdc);
  // ANDed with the existing clip, so runs cannot spill outside rc.
  ExtSelectClipRgn(hdc, clip, RGN_AND);
  for (size_t li = 0; li < lines.size(); ++li) {
    auto& line = lines[li];
    int lw = 0;
    for (auto& p : line) lw += p.width;
    // An ellipsis applies only to a line wider than rc; that line ignores centring and starts at
    // the left.
    bool ellipsis = (style & DT_END_ELLIPSIS) && lw > width;
    int x = rc.left;
    if (!ellipsis) {
      if (style & DT_CENTER) x += (width - lw) / 2;
      else if (style & DT_RIGHT) x += width - lw;
    }
    int limit = rc.right;
    for (size_t pi = 0; pi < line.size(); ++pi) {
      Piece& p = line[pi];
      SelectObject(hdc, p.font);
      SetTextColor(hdc, p.color);
      std::wstring s = p.text;
      if (ellipsis) {
        SIZE el{};
        GetTextExtentPoint32W(hdc, L"...", 3, &el);
        // Example: limit 200, "..." 12 wide, x 150 and piece width 60: 210 > 188, so only what
        // fits in 38 px is drawn, then "...", and the line ends.
        if (x + p.width > limit - el.cx) {
          INT fit = 0;
          SIZE sz{};
          GetTextExtentExPointW(hdc, s.c_str(), static_cast<int>(s.size()), std::max(0, static_cast<int>(limit - el.cx - x)), &fit,
                                nullptr, &sz);
          s = s.substr(0, fit) + L"...";
          // Each piece is moved down by the line's ascent minus its own, so runs of different
          // sizes share one baseline.
          TextOutW(hdc, x, y + ascents[li] - p.ascent, s.c_str(), static_cast<int>(s.size()));
          break;
        }
      }
      TextOutW(hdc, x, y + ascents[li] - p.ascent, s.c_str(), static_cast<int>(s.size()));
      x += p.width;
    }
    y += heights[li];
    // Lines starting below rc are not drawn.
    if (y >= rc.bottom) break;
  }
}

SIZE MeasureText(HDC hdc, PaintManager* pm, const std::wstring& text, int font, UINT style, int maxWidth,
                 bool markup) {
  SIZE out{};
  if (markup) {
    std::vector<zq::ScopedFont> owned;
    // Colour does not matter for measuring.
    auto lines = LayoutMarkup(hdc, pm, text, 0xFF000000, font, (style & DT_WORDBREAK) != 0, maxWidth, owned);
    for (auto& line : lines) {
      int w = 0, h = 0;
      for (auto& p : line) {
        w += p.width;
        h = std::max(h, p.height);
      }
      out.cx = std::max<LONG>(out.cx, w);
      // Empty lines add no height here, while DrawMarkupText gives them the base font's height.
      out.cy += h;
    }
    return out;
  }
  const zq::ScopedSelect selected(hdc, pm->GetFont(font));
  // 9999 stands for no limit when maxWidth is 0.
  RECT rc{0, 0, maxWidth > 0 ? maxWidth : 9999, 9999};
  UINT flags = DT_CALCRECT | DT_NOPREFIX | ((style & DT_WORDBREAK) ? DT_WORDBREAK : DT_SINGLELINE);
  ::DrawTextW(hdc, text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &rc, flags);
  out.cx = text.empty() ? 0 : rc.right - rc.left;
  out.cy = rc.bottom - rc.top;
  return out;
}


}  // namespace skinkit::render
