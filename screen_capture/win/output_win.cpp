#include "win/output_win.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/win/image_encoder.h"
#include "common/win/text_win.h"
#include "core/capture_state.h"
#include "win/capture_helpers.h"

namespace zc {

HBITMAP CopySelection(HDC source, const core::Rect& area) {
  HDC screen = GetDC(nullptr);
  HBITMAP image = CreateCompatibleBitmap(screen, std::max(1, area.Width()), std::max(1, area.Height()));
  ReleaseDC(nullptr, screen);
  if (!image) return nullptr;
  HDC dc = CreateCompatibleDC(source);
  if (!dc) {
    DeleteObject(image);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, image);
  BitBlt(dc, 0, 0, area.Width(), area.Height(), source, area.left, area.top, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  return image;
}

OutputStatus SaveBitmapToFile(HBITMAP bitmap, const std::string& ansiPath) {
  if (!bitmap || ansiPath.empty()) return OutputStatus::kNoImage;
  std::wstring path = zq::AnsiToWide(ansiPath);
  CLSID clsid;
  if (!zq::FindImageEncoderForPath(path, &clsid)) return OutputStatus::kNoEncoder;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return OutputStatus::kWriteFailed;
  return image->Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok ? OutputStatus::kOk : OutputStatus::kWriteFailed;
}

OutputStatus PutBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
  if (!bitmap) return OutputStatus::kNoImage;
  bool open = false;
  for (int attempt = 0; attempt < core::kClipboardAttempts && !open; ++attempt) open = OpenClipboard(owner) != FALSE;
  if (!open) return OutputStatus::kClipboardBusy;
  EmptyClipboard();
  bool placed = false;
  for (int attempt = 0; attempt < 2 && !placed; ++attempt) {
    // The clipboard takes ownership of what it is given; keep our own bitmap.
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
    if (!copy) continue;
    placed = SetClipboardData(CF_BITMAP, copy) != nullptr;
    if (!placed) DeleteObject(copy);
  }
  CloseClipboard();
  return placed ? OutputStatus::kOk : OutputStatus::kClipboardBusy;
}

Delivery Deliver(HWND owner, HBITMAP image, const std::string& path, const HostContract& host) {
  Delivery d;
  if (!image) return d;
  d.clipboard = PutBitmapOnClipboard(owner, image);
  if (!path.empty()) {
    d.file = SaveBitmapToFile(image, path);
    if (d.file == OutputStatus::kOk) d.reportedPath = path;
  } else if (host.autoSave && !host.autoSaveFolder.empty()) {
    // The made-up name is not reported (the host named no file).
    d.file = SaveBitmapToFile(image, core::AutoSavePath(host.autoSaveFolder, AnsiFileName(LocalNow())));
  } else {
    d.file = OutputStatus::kOk;
  }
  return d;
}

}  // namespace zc
