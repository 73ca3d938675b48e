/*
 * Renders the annotated selection and hands it out. RenderSelection copies the bright screen onto
 * a DibSurface canvas and draws every element over it. CopySelection then cuts the selection into
 * a screen-compatible bitmap. Deliver puts that bitmap on the clipboard and writes it to the named
 * or auto-saved file; SaveBitmapToFile and PutBitmapOnClipboard each report a status for their
 * target. DibSurface owns its memory DC and DIB section and recreates them only when the size
 * changes.
 */
#include "win/output_win.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/win/dib.h"
#include "common/win/image_encoder.h"
#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "core/capture_state.h"
#include "win/capture_helpers.h"
#include "win/elements_win.h"

namespace zc {

DibSurface::~DibSurface() { Release(); }

// The old object is selected back before the DC is deleted, so the section is not deleted while it
// is still selected. Zeroing the fields makes the next Ensure build afresh.
void DibSurface::Release() {
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (bmp_) DeleteObject(bmp_);
  dc_ = nullptr;
  bmp_ = nullptr;
  old_ = nullptr;
  bits_ = nullptr;
  w_ = h_ = 0;
}

bool DibSurface::Ensure(int w, int h) {
  // Sizes are clamped first. Ensure(0, -5) gives a 1 x 1 surface, and a second call with the same
  // size returns true without touching the pixels.
  w = std::max(1, w);
  h = std::max(1, h);
  if (dc_ && w_ == w && h_ == h) return true;
  Release();
  const BITMAPINFO bi = zq::TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = bmp_ ? CreateCompatibleDC(nullptr) : nullptr;
  // If either the section or the DC fails, Release frees whichever was made, and the surface stays
  // empty.
  if (!dc_) {
    Release();
    return false;
  }
  old_ = SelectObject(dc_, bmp_);
  bits_ = static_cast<std::uint8_t*>(bits);
  w_ = w;
  h_ = h;
  return true;
}

core::PixelView DibSurface::pixels() const {
  // The row stride is the width times 4 bytes of a 32-bit pixel. A width of 1920 gives 7680 bytes
  // per row.
  return core::PixelView{bits_, w_, h_, static_cast<std::ptrdiff_t>(w_) * 4};
}

OutputStatus RenderSelection(DibSurface& canvas, const ScreenCopies& screen, const core::ElementList& elements,
                             const core::Rect& selection, int cell, HBITMAP* image) {
  *image = nullptr;
  // The canvas spans the whole virtual screen, so selection coordinates index it directly.
  if (!screen.Held() || !canvas.Ensure(screen.width, screen.height)) return OutputStatus::kNoImage;
  BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), screen.brightDC, 0, 0, SRCCOPY);
  const core::PixelView target = canvas.pixels();
  for (size_t i = 0; i < elements.Size(); ++i) {
    // GDI may batch drawing calls. Flushing before each element makes earlier shapes land in the
    // bits before DrawElement works on the pixel view directly; a mosaic, for example, reads the
    // shapes under it.
    GdiFlush();
    DrawElement(canvas.dc(), elements.At(i), target, target, cell, selection);
  }
  GdiFlush();
  *image = CopySelection(canvas.dc(), selection);
  return *image ? OutputStatus::kOk : OutputStatus::kNoImage;
}

HBITMAP CopySelection(HDC source, const core::Rect& area) {
  zq::ScopedBitmap image;
  {
    zq::ScopedGetDC screen(nullptr);
    // The screen DC is released at the end of the block. The bitmap is at least 1 x 1 even for an
    // empty area.
    image.Reset(CreateCompatibleBitmap(screen, std::max(1, area.Width()), std::max(1, area.Height())));
  }
  if (!image) return nullptr;
  zq::ScopedMemDC dc(source);
  if (!dc.Get()) return nullptr;
  {
    zq::ScopedSelect select(dc, image);
    // The inner scope unselects the bitmap from the memory DC before Release hands it to the
    // caller.
    BitBlt(dc, 0, 0, area.Width(), area.Height(), source, area.left, area.top, SRCCOPY);
  }
  return image.Release();
}

OutputStatus SaveBitmapToFile(HBITMAP bitmap, const std::string& ansiPath) {
  if (!bitmap || ansiPath.empty()) return OutputStatus::kNoImage;
  // The ANSI path is widened for GDI+, and the encoder is chosen by the path's extension.
  std::wstring path = zq::AnsiToWide(ansiPath);
  CLSID clsid;
  if (!zq::FindImageEncoderForPath(path, &clsid)) return OutputStatus::kNoEncoder;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return OutputStatus::kWriteFailed;
  return image->Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok ? OutputStatus::kOk : OutputStatus::kWriteFailed;
}

OutputStatus PutBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
  if (!bitmap) return OutputStatus::kNoImage;
  // Another program may hold the clipboard for a moment: a few tries.
  std::optional<zq::ScopedClipboard> clipboard;
  // Each emplace destroys the previous failed attempt before trying again. The loop stops at the
  // first open or after kClipboardAttempts tries.
  for (int attempt = 0; attempt < core::kClipboardAttempts && !(clipboard && clipboard->Opened()); ++attempt)
    clipboard.emplace(owner);
  if (!clipboard || !clipboard->Opened()) return OutputStatus::kClipboardBusy;
  // The clipboard is emptied before anything is placed on it.
  EmptyClipboard();
  bool placed = false;
  for (int attempt = 0; attempt < 2 && !placed; ++attempt) {
    // The clipboard takes ownership of what it is given; keep our own bitmap.
    zq::ScopedBitmap copy(static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)));
    if (!copy) continue;
    placed = SetClipboardData(CF_BITMAP, copy) != nullptr;
    // On success the clipboard owns the copy, so the scoped handle lets go of it. On failure the
    // scoped handle deletes the copy, and the next attempt makes a fresh one.
    if (placed) copy.Release();
  }
  return placed ? OutputStatus::kOk : OutputStatus::kClipboardBusy;
}

Delivery Deliver(HWND owner, HBITMAP image, const std::string& path, const HostContract& host) {
  Delivery d;
  // With no image, both statuses stay kNoImage and no path is reported.
  if (!image) return d;
  d.clipboard = PutBitmapOnClipboard(owner, image);
  if (!path.empty()) {
    d.file = SaveBitmapToFile(image, path);
    if (d.file == OutputStatus::kOk) d.reportedPath = path;
  } else if (host.autoSave && !host.autoSaveFolder.empty()) {
    // The made-up name is not reported (the host named no file).
    d.file = SaveBitmapToFile(image, core::AutoSavePath(host.autoSaveFolder, AnsiFileName(LocalNow())));
  } else {
    // When no file was asked for, the file status counts as success.
    d.file = OutputStatus::kOk;
  }
  return d;
}

}  // namespace zc
