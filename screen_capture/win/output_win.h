#pragma once
// Where a finished capture goes: the clipboard, an image file, and what the
// host is told.
#include <windows.h>

#include <string>

#include "core/elements.h"
#include "core/geometry.h"
#include "core/mosaic.h"
#include "win/capture_globals.h"

namespace zc {

enum class OutputStatus {
  kOk,
  kNoImage,        // nothing was rendered
  kNoEncoder,      // no encoder lists the path's extension
  kWriteFailed,    // the encoder could not write the file (missing folder, no access, ...)
  kClipboardBusy,  // another program kept the clipboard
};

// A top-down 32-bit DIB selected into a memory DC: the overlay's off-screen
// frame, and the canvas the output is rendered on.
class DibSurface {
 public:
  DibSurface() = default;
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  // Makes it `w` x `h` (at least 1 x 1), keeping it when it already is.
  [[nodiscard]] bool Ensure(int w, int h);
  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  core::PixelView pixels() const;

 private:
  void Release();
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  int w_ = 0, h_ = 0;
};

// What the capture delivers: the bright screen with every element burnt in,
// oldest first (so a mosaic pixelates the shapes drawn before it), cut to
// `selection`, rendered on `canvas`. `cell` is the mosaic's cell size.
[[nodiscard]] OutputStatus RenderSelection(DibSurface& canvas, const ScreenCopies& screen,
                                           const core::ElementList& elements, const core::Rect& selection, int cell,
                                           HBITMAP* image);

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
