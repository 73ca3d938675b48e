#pragma once
// CMyImageControl: the viewer's picture. Decodes through GDI+ (the kit's
// animated picture), turns JPEGs upright by their EXIF orientation, and fits,
// zooms, turns, drags, copies and saves the picture. The arithmetic lives in
// core/image_geometry; this class applies it to the screen.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/image_geometry.h"
#include "skinkit/win/skinkit.h"

namespace Gdiplus {
class Bitmap;
class Image;
}
namespace pictoscope {
struct Orientation;
}

namespace pictoscope::win {

class PictureDecoder;
class PaintScaler;
struct Frame;

// Turns a decoded picture upright for its EXIF orientation; false on failure.
bool ApplyOrientation(Gdiplus::Image* image, const pictoscope::Orientation& o);
// A whole file's bytes; false when it cannot be read or is empty.
bool ReadWholeFile(const std::wstring& path, std::string& out);

class CMyImageControl : public skinkit::AnimatedPicture {
 public:
  // How the control reports to the viewer window.
  class MyImageControlListener {
   public:
    virtual ~MyImageControlListener() = default;
    // The placeholder flag changed.
    virtual void OnImageStatusChanged() = 0;
    // The zoom changed.
    virtual void OnImageScaleChanged(float zoom) = 0;
    // The paint rectangle was set.
    virtual void OnImagePaintRectChanged(const pictoscope::RectF& paint) = 0;
    // A picture decoded off the viewer thread is shown (HasPicture() holds).
    virtual void OnImageDecoded() {}
    // Client area in which a drag may move; the base leaves the values alone.
    virtual void GetDragBounds(int* left, int* top, int* right, int* bottom) {}
  };

  CMyImageControl();
  ~CMyImageControl() override;

  std::wstring GetClass() const override { return L"MyGifAnim"; }
  void* GetInterface(const std::wstring& name) override;

  void SetListener(MyImageControlListener* listener) { m_listener = listener; }
  // Window state read by fitting and layout; owned by the window.
  void SetHints(pictoscope::WindowHints* hints) { m_hints = hints; }

  // Shows picture bytes; "error404.png" when they do not decode. Large
  // still pictures decode off the viewer thread: the spinner shows until
  // then, the listener hears OnImageDecoded, and any newer load cancels them.
  bool LoadFromMemory(const void* data, size_t size);
  // A decode off the viewer thread is running.
  bool IsDecoding() const { return m_job != 0; }
  // A skin image ("loader.gif", "error404.png") or a picture file; the name
  // already shown is not loaded again.
  void LoadByName(const std::wstring& name);

  // Frees the picture, its reductions and any decode in progress (the
  // window is going: what it held goes before its handle does).
  void Unload();

  bool ZoomIn();
  bool ZoomOut();
  void ToggleActualSize();
  void Rotate(bool clockwise);
  void SetRotation(int quarterTurns);
  float Fit(bool forced);
  // After a window size or DPI change: fit again and re-centre.
  void Refit();

  // The whole picture at its natural size as CF_BITMAP; false when there is
  // nothing to copy, the clipboard cannot be opened or did not take it.
  bool CopyToClipboard();
  // Writes the picture to path with the encoder its extension names; an
  // animated picture is written as the raw bytes it was loaded from. False
  // when nothing was written.
  [[nodiscard]] bool Save(const std::wstring& path, const void* raw, size_t size);
  // "png", "gif" or "jpeg" for the shown image.
  std::string FormatName() const;

  bool IsPlaceholder() const { return m_view.placeholder; }
  bool HasPicture() const { return m_image != nullptr && !m_view.placeholder; }
  bool IsAnimated() const { return m_animated; }
  const pictoscope::ImageView& View() const { return m_view; }
  // The picture's natural size as shown (upright); 0 x 0 without one.
  pictoscope::SizeI NaturalSize() const { return m_image ? m_view.natural : pictoscope::SizeI{}; }
  pictoscope::FitContext Context() const;

  void DoEvent(skinkit::TEventUI& event) override;
  void PaintBkImage(HDC hdc) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  // Runs inside every load: reset, orientation, fit.
  void OnNewImage(const void* bytes, size_t size, int naturalDivisor);
  void SetPlaceholder(bool placeholder);
  void ApplyZoomChange(const pictoscope::ZoomChange& change);
  void NotifyPaintRect();
  void DropCache();
  // Frees the picture with everything made from it.
  void DropPicture();
  void CancelDecode();
  void OnDecodeTick();
  // A picture decoded off the viewer thread, unturned: painted from its
  // frames, the copy at paint size made by the scaler.
  void PaintFrames(HDC hdc, const pictoscope::RectF& r, const RECT& area);
  void OnScaleTick();
  // The smallest kept reduction at least w x h, else the picture itself.
  Gdiplus::Image* SourceFor(int w, int h) const;
  void Refine();
  pictoscope::WindowHints& Hints();

  MyImageControlListener* m_listener = nullptr;
  pictoscope::WindowHints* m_hints = nullptr;
  pictoscope::WindowHints m_ownHints;  // used until the window gives its own
  pictoscope::ImageView m_view;
  bool m_rectSeen = false;
  std::wstring m_shownName;
  // A still picture drawn at its paint size once, so repaints of a large
  // picture do not scale it again.
  Gdiplus::Bitmap* m_cache = nullptr;
  int m_cacheW = 0, m_cacheH = 0;
  // Reductions of a picture decoded off the viewer thread (see PictureDecoder).
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_reductions;
  std::unique_ptr<pictoscope::win::PictureDecoder> m_decoder;
  unsigned m_job = 0;  // the decode running, 0 for none
  // Such a picture's frames (full size first; m_image and m_reductions draw
  // from them) and its encoded format.
  std::vector<std::shared_ptr<const Frame>> m_frames;
  GUID m_format{};
  bool m_opaque = false;
  // Where a paint shows the picture: its rectangle and the visible part.
  struct PaintKey {
    int x = 0, y = 0, w = 0, h = 0;
    RECT shown{};
    bool operator==(const PaintKey& o) const {
      return x == o.x && y == o.y && w == o.w && h == o.h && EqualRect(&shown, &o.shown);
    }
  };
  std::unique_ptr<PaintScaler> m_scaler;
  unsigned m_scaleJob = 0;  // the copy being made, 0 for none
  PaintKey m_scaleKey;      // ... for this paint
  bool m_scaleFailed = false;  // ... and it could not be made
  std::shared_ptr<Frame> m_paintCopy;
  PaintKey m_paintKey;
  bool m_refineDue = false;  // the next paint makes the smooth cache
};

}  // namespace pictoscope::win
