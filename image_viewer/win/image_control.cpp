/*
 * Shows one picture in a kit control and owns how it is loaded, fitted and painted. Bytes reach
 * the screen by one of two paths: the off-thread decoder, polled by a kit timer, which hands over
 * full-size frames plus smaller reductions, or the kit's own loader, which also handles animations
 * and the skin's spinner and error pictures. Every zoom, fit, rotation and drag is computed by the
 * pictoscope functions over the shared m_view, using the monitor and window sizes gathered by
 * Context. A paint then draws from the frames through GDI, or through GDI+ from the part in view,
 * a cached copy at paint size, or the whole picture. Decode, refine and scale work each has its
 * own timer, and a job id of 0 means no work is pending.
 */
#include "win/image_control.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/win/image_encoder.h"
#include "common/win/scoped.h"
#include "win/paint_scaler.h"
#include "win/picture_decoder.h"
#include "core/orientation.h"
#include "core/save.h"
#include "win/viewer_host.h"

namespace pictoscope::win {

using namespace skinkit;

namespace {

// LoadByName treats these two names as skin pictures: they are read from the kit's package, with a
// _2x variant on 200 % screens, and they are shown as placeholders.
const wchar_t kLoader[] = L"loader.gif";
const wchar_t kError[] = L"error404.png";

// A still picture larger than this (in pixels) is not cached at paint size.
constexpr unsigned long long kMaxCachePixels = 16ull * 1024 * 1024;
// Kit timers of the control: polling the decoder, refining a quick paint.
constexpr UINT kDecodeTimerId = 0x5A11;
// Each tick asks the decoder once, so a finished decode shows at most about this many milliseconds
// late.
constexpr UINT kDecodePollMs = 15;
// Set after each quick paint. When it fires, Refine lets the next paint build the full-quality
// cache.
constexpr UINT kRefineTimerId = 0x5A12;
constexpr UINT kRefineMs = 150;
constexpr UINT kScaleTimerId = 0x5A13;
// Polls the background scaler for the paint-size copy of the visible part.
constexpr UINT kScalePollMs = 15;

// Draws `src` of `frame` (premultiplied) stretched over `dest`: blended
// over what is there, or copied when the picture is opaque.
void Blend(HDC hdc, const RECT& dest, const Frame& frame, int sx, int sy, int sw, int sh, bool opaque) {
  // The frame's DIB is selected into a memory DC. An opaque frame at 1:1 is copied, an opaque
  // frame at another size is stretched, and any other frame is alpha-blended.
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, frame.dib);
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (opaque && dw == sw && dh == sh) {
    BitBlt(hdc, dest.left, dest.top, dw, dh, mem, sx, sy, SRCCOPY);
  } else if (opaque) {
    const int mode = SetStretchBltMode(hdc, COLORONCOLOR);
    StretchBlt(hdc, dest.left, dest.top, dw, dh, mem, sx, sy, sw, sh, SRCCOPY);
    SetStretchBltMode(hdc, mode);
  } else {
    // AC_SRC_ALPHA uses each source pixel's alpha, which the blend only gets right if the colours
    // are premultiplied, as the frames are.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(hdc, dest.left, dest.top, dw, dh, mem, sx, sy, sw, sh, blend);
  }
  // The old bitmap is put back before the DC is deleted, so the frame's DIB is not left selected
  // into a dead DC.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// CREATE_ALWAYS replaces any existing file at the path, and a share mode of 0 keeps others out
// while it is written.
bool WriteWholeFile(const std::wstring& path, const void* data, size_t size) {
  DWORD written = 0;
  BOOL ok = FALSE;
  {
    const zq::ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    ok = WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr);
  }  // closed before a short file is deleted
  // A failed or short write leaves no truncated picture behind.
  if (!ok || written != size) {
    DeleteFileW(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Bytes are appended to out, so callers pass an empty string. An empty file counts as a failure,
// just like one that cannot be opened.
bool ReadWholeFile(const std::wstring& path, std::string& out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return !out.empty();
}

// The GDI+ values 0 to 3 of RotateFlipType are the plain turns of 0, 90, 180 and 270 degrees, so
// quarterTurns maps onto them directly. A false result may leave the turn applied without the
// mirror.
bool ApplyOrientation(Gdiplus::Image* image, const pictoscope::Orientation& o) {
  // Turn, then mirror, as two steps: the combined rotate-and-flip codes are
  // not composed in the same order by every GDI+.
  if (o.quarterTurns && image->RotateFlip(static_cast<Gdiplus::RotateFlipType>(o.quarterTurns)) != Gdiplus::Ok)
    return false;
  // Without a mirror the result is true, once the turn has succeeded.
  return !o.flipX || image->RotateFlip(Gdiplus::RotateNoneFlipX) == Gdiplus::Ok;
}

CMyImageControl::CMyImageControl() = default;

// With m_scaler already reset, DropPicture skips the scaler cancel and only stops the timer and
// frees the pictures.
CMyImageControl::~CMyImageControl() {
  // The workers must end before GDI+ (and the kit) go.
  m_decoder.reset();
  m_scaler.reset();
  DropPicture();
}

// This one name returns the control itself, and every other name goes to the animated base.
void* CMyImageControl::GetInterface(const std::wstring& name) {
  if (name == L"MyGifAnim") return this;
  return AnimatedPicture::GetInterface(name);
}

// Hints set from outside win over the control's own copy.
pictoscope::WindowHints& CMyImageControl::Hints() { return m_hints ? *m_hints : m_ownHints; }

// Collects what the fit functions need: the control's rectangle, the screen's DPI factor, the
// kit's percent scale, the work area of the monitor and the window size. Any call that fails
// leaves its field at the default.
pictoscope::FitContext CMyImageControl::Context() const {
  pictoscope::FitContext c;
  c.control = pictoscope::RectI{m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
  const zq::ScopedGetDC screen(nullptr);
  // A factor of 1 stands for 96 DPI. For example, 144 DPI gives 1.5, and with no screen DC the
  // factor is 1.
  c.s = screen.Get() ? GetDeviceCaps(screen, LOGPIXELSX) / 96.0f : 1.0f;
  c.kitScale = m_manager ? m_manager->GetDpiScale() : 100;
  // The window has no owner: the monitor under the cursor.
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // MONITOR_DEFAULTTONEAREST always yields a monitor, even when the cursor lies between screens.
  if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi))
    c.workArea = pictoscope::SizeI{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
  RECT wr{};
  if (m_manager && GetWindowRect(m_manager->GetPaintWindow(), &wr))
    c.window = pictoscope::SizeI{wr.right - wr.left, wr.bottom - wr.top};
  return c;
}

// The listener hears only of real changes, so setting the same state twice sends nothing.
void CMyImageControl::SetPlaceholder(bool placeholder) {
  if (m_view.placeholder == placeholder) return;
  m_view.placeholder = placeholder;
  if (m_listener) m_listener->OnImageStatusChanged();
}

void CMyImageControl::DropCache() {
  delete m_cache;
  m_cache = nullptr;
  m_cacheW = m_cacheH = 0;
}

// Stops any paint-size scaling and its timer, then frees the cached pictures.
void CMyImageControl::DropPicture() {
  if (m_scaleJob && m_scaler) m_scaler->Cancel();
  if (m_scaleJob && m_manager) m_manager->KillTimer(this, kScaleTimerId);
  m_scaleJob = 0;
  m_scaleFailed = false;
  m_paintCopy.reset();
  DropCache();
  FreeImage();  // m_image may draw from the frames: it goes first
  // The reductions, like m_image, are GDI+ bitmaps over the frames' pixels, so they are freed
  // before the frames.
  m_reductions.clear();
  m_frames.clear();
}

// m_job is cleared first, so a tick that arrives later finds no job and stops its own timer.
void CMyImageControl::CancelDecode() {
  if (m_job == 0) return;
  m_job = 0;
  if (m_decoder) m_decoder->Cancel();
  if (m_manager) m_manager->KillTimer(this, kDecodeTimerId);
}

// Returns true once an off-thread decode has started. A decode failure shows up later, as the
// error picture, in OnDecodeTick.
bool CMyImageControl::LoadFromMemory(const void* data, size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Animated pictures stay with the kit's player (frames read as they play).
  if (m_manager && pictoscope::DecodesOffThread(bytes, size)) {
    LoadByName(kLoader);  // cancels older work; the spinner until the picture is ready
    if (!m_decoder) m_decoder = std::make_unique<pictoscope::win::PictureDecoder>();
    m_job = m_decoder->Start(std::vector<std::uint8_t>(bytes, bytes + size));
    m_manager->SetTimer(this, kDecodeTimerId, kDecodePollMs);
    return true;
  }
  // Everything else is loaded by the kit on this thread, and a failure shows the error picture and
  // returns false.
  CancelDecode();
  DropPicture();
  if (!AnimatedPicture::LoadImageFromMemory(data, size)) {
    LoadByName(kError);
    return false;
  }
  // Clearing the name means a later LoadByName of a skin picture is not skipped as already shown.
  m_shownName.clear();
  OnNewImage(data, size, 1);
  SetPlaceholder(false);
  Invalidate();
  return true;
}

// The name is either a skin picture, looked up in the package, or a file path, read from disk. On
// a failure it falls back to the error picture, and if that fails too it shows nothing. Any decode
// still running is cancelled even when the name is already shown.
void CMyImageControl::LoadByName(const std::wstring& name) {
  CancelDecode();
  if (name == m_shownName && m_image) return;
  const bool skinImage = name == kLoader || name == kError;
  std::string bytes;
  int divisor = 1;
  auto package = m_manager ? m_manager->GetPackage() : nullptr;
  bool found = false;
  if (package && skinImage) {
    // The double-size drawing on 200 % screens; its natural size stays the 1x one.
    if (m_manager->GetDpiScale() >= 200) {
      // For example, "loader.gif" becomes "loader_2x.gif".
      const size_t dot = name.find_last_of(L'.');
      found = package->ReadFile(name.substr(0, dot) + L"_2x" + name.substr(dot), bytes);
      if (found) divisor = 2;
    }
    if (!found) found = package->ReadFile(name, bytes);
  }
  // Skin names never fall through to the disk.
  if (!found && !skinImage) found = ReadWholeFile(name, bytes);
  DropPicture();
  if (!found || !AnimatedPicture::LoadImageFromMemory(bytes.data(), bytes.size())) {
    // The recursion goes only one level deep, because a failing kError does not load itself again.
    if (name != kError) {
      LoadByName(kError);
      return;
    }
    // Not even the error picture: show nothing.
    FreeImage();
    m_view = pictoscope::ImageView{};
    m_shownName = name;
    SetPlaceholder(true);
    Invalidate();
    return;
  }
  m_shownName = name;
  OnNewImage(bytes.data(), bytes.size(), divisor);
  // Skin pictures count as placeholders, so CopyToClipboard and Save refuse them.
  SetPlaceholder(skinImage);
  Invalidate();
}

void CMyImageControl::Unload() {
  CancelDecode();  // a decode under way frees what it made at its next step
  DropPicture();
  m_shownName.clear();
  m_view = pictoscope::ImageView{};
}

// Runs on each decode timer tick. A tick whose job is gone stops its timer, and while the decoder
// is still running the tick waits for the next one.
void CMyImageControl::OnDecodeTick() {
  if (m_job == 0 || !m_decoder) {
    if (m_manager) m_manager->KillTimer(this, kDecodeTimerId);
    return;
  }
  std::unique_ptr<pictoscope::win::DecodedPicture> decoded;
  const auto state = m_decoder->Take(m_job, &decoded);
  if (state == pictoscope::win::PictureDecoder::State::kRunning) return;
  CancelDecode();
  // A failed or cancelled decode, or one that produced no frames, shows the error picture.
  if (state != pictoscope::win::PictureDecoder::State::kDone || !decoded || decoded->frames.empty()) {
    LoadByName(kError);
    return;
  }
  DropPicture();
  // GDI+ draws, copies and saves the frames in place.
  auto view = [](const Frame& f) {
    // The bitmap draws straight from the frame's own bits, so every frame must outlive the bitmaps
    // made over it.
    return std::make_unique<Gdiplus::Bitmap>(f.width, f.height, f.Stride(), PixelFormat32bppPARGB, f.bits);
  };
  m_frames = std::move(decoded->frames);
  m_format = decoded->format;
  m_opaque = decoded->opaque;
  m_image = view(*m_frames[0]).release();
  // SourceFor and PaintFrames stop at the first frame that is too small, so the frames must come
  // largest first.
  for (size_t i = 1; i < m_frames.size(); ++i) m_reductions.push_back(view(*m_frames[i]));
  OnImageLoaded();  // the kit's frame bookkeeping: one still frame
  m_shownName.clear();
  pictoscope::ResetForNewImage(m_view);
  m_view.hasImage = true;  // already upright: the decoder applied the EXIF orientation
  // Decoded pictures use their full pixel size, with no divisor.
  m_view.natural = pictoscope::SizeI{static_cast<int>(m_image->GetWidth()), static_cast<int>(m_image->GetHeight())};
  Fit(false);
  SetPlaceholder(false);
  Invalidate();
  if (m_listener) m_listener->OnImageDecoded();
}

// Picks the last reduction that still covers w by h, or m_image when none does. For example, with
// reductions of 2000, 1000 and 500 wide and w of 800, the 1000-wide one is used.
Gdiplus::Image* CMyImageControl::SourceFor(int w, int h) const {
  Gdiplus::Image* best = m_image;
  for (const auto& r : m_reductions) {
    if (static_cast<int>(r->GetWidth()) < w || static_cast<int>(r->GetHeight()) < h) break;
    best = r.get();
  }
  return best;
}

// The refine timer runs once: it stops itself and marks the next paint for a full-quality cache.
void CMyImageControl::Refine() {
  if (m_manager) m_manager->KillTimer(this, kRefineTimerId);
  m_refineDue = true;
  Invalidate();
}

// Used for pictures that the kit loaded. The EXIF turn is built into the bitmap itself, and
// naturalDivisor shrinks the shown size: a 64-pixel _2x skin picture fits as 32.
void CMyImageControl::OnNewImage(const void* bytes, size_t size, int naturalDivisor) {
  pictoscope::ResetForNewImage(m_view);
  m_view.hasImage = true;
  if (m_view.rotation == 0 && !m_animated) {
    // GDI+ does not report the orientation everywhere: read it from the bytes.
    const int value = pictoscope::ReadExifOrientation(static_cast<const std::uint8_t*>(bytes), size);
    const pictoscope::Orientation o = pictoscope::OrientationFor(value);
    if (!o.Identity() && ApplyOrientation(m_image, o))
      m_image->RemovePropertyItem(PropertyTagOrientation);  // a saved copy must not be turned twice
  }
  m_view.natural = pictoscope::SizeI{static_cast<int>(m_image->GetWidth()) / naturalDivisor,
                                     static_cast<int>(m_image->GetHeight()) / naturalDivisor};
  Fit(false);
}

// An unchanged zoom tells no one and repaints nothing.
void CMyImageControl::ApplyZoomChange(const pictoscope::ZoomChange& change) {
  if (!change.changed) return;
  if (m_listener) m_listener->OnImageScaleChanged(change.zoom);
  Invalidate();
}

// Without a picture this returns 1 and leaves the view as it is.
float CMyImageControl::Fit(bool forced) {
  if (!m_image) return 1.0f;
  const pictoscope::FitResult r = pictoscope::Fit(m_view, forced, Context(), Hints());
  if (r.changed) ApplyZoomChange(pictoscope::ZoomChange{true, m_view.zoom});
  return r.value;
}

void CMyImageControl::Refit() {
  if (!m_image) return;
  ApplyZoomChange(pictoscope::Refit(m_view, Context(), Hints()));
  Invalidate();
}

bool CMyImageControl::ZoomIn() {
  if (!m_image) return false;
  pictoscope::ZoomChange change;
  const bool ok = pictoscope::ZoomIn(m_view, &change);
  ApplyZoomChange(change);
  return ok;
}

bool CMyImageControl::ZoomOut() {
  if (!m_image) return false;
  pictoscope::ZoomChange change;
  // Zooming out only needs the DPI factor, which sets its lower limit.
  const bool ok = pictoscope::ZoomOut(m_view, Context().s, &change);
  ApplyZoomChange(change);
  return ok;
}

void CMyImageControl::ToggleActualSize() {
  if (!m_image) return;
  pictoscope::ZoomChange change;
  // A repaint happens only when the view actually changed.
  if (pictoscope::ToggleActualSize(m_view, Context(), Hints(), &change)) {
    ApplyZoomChange(change);
    Invalidate();
  }
}

void CMyImageControl::Rotate(bool clockwise) {
  if (!m_image) return;
  pictoscope::ZoomChange change;
  if (pictoscope::Rotate(m_view, clockwise, Context(), Hints(), &change)) {
    ApplyZoomChange(change);
    Invalidate();
  }
}

void CMyImageControl::SetRotation(int quarterTurns) {
  if (m_image && pictoscope::SetRotation(m_view, quarterTurns)) Invalidate();
}

// The first call always goes through, and later calls with an unchanged rectangle are ignored.
// Without a picture the rectangle is only remembered, so the next picture fits from it.
void CMyImageControl::SetPos(RECT rc, bool needInvalidate) {
  AnimatedPicture::SetPos(rc, needInvalidate);
  const pictoscope::RectI r{m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
  if (m_rectSeen && r == m_view.lastRect) return;
  m_rectSeen = true;
  if (!m_image) {
    m_view.lastRect = r;
    return;
  }
  ApplyZoomChange(pictoscope::ControlRectChanged(m_view, r, Context(), Hints()));
}

void CMyImageControl::NotifyPaintRect() {
  if (m_listener) m_listener->OnImagePaintRectChanged(m_view.paint);
}

// The control's timers are dispatched by id. Button down, mouse move and button up drive the drag
// and never reach the base class.
void CMyImageControl::DoEvent(TEventUI& event) {
  if (event.Type == EventType::Timer && event.wParam == kDecodeTimerId) {
    OnDecodeTick();
    return;
  }
  if (event.Type == EventType::Timer && event.wParam == kScaleTimerId) {
    OnScaleTick();
    return;
  }
  if (event.Type == EventType::Timer && event.wParam == kRefineTimerId) {
    Refine();
    return;
  }
  switch (event.Type) {
    case EventType::ButtonDown:
      pictoscope::BeginDrag(m_view, pictoscope::PointI{event.ptMouse.x, event.ptMouse.y});
      return;
    case EventType::MouseMove:
      if (m_view.dragging) {
        int l = 0, t = 0, r = 0, b = 0;
        // Without a listener the drag bounds stay as all zeros.
        if (m_listener) m_listener->GetDragBounds(&l, &t, &r, &b);
        if (pictoscope::DragTo(m_view, pictoscope::PointI{event.ptMouse.x, event.ptMouse.y},
                               pictoscope::RectI{l, t, r, b})) {
          NotifyPaintRect();
          Invalidate();
        }
      }
      return;
    case EventType::ButtonUp:
      // A press released without a drag is reported as a click.
      if (pictoscope::EndDrag(m_view) && m_manager) m_manager->SendNotify(this, L"click");
      return;
    default:
      break;
  }
  AnimatedPicture::DoEvent(event);
}

// Lays the picture out from m_view, then picks one of four paths: decoded upright frames, a
// clipped visible part, a cache at paint size, or the whole picture drawn bicubically.
void CMyImageControl::PaintBkImage(HDC hdc) {
  if (!hdc || !m_image) return;
  const pictoscope::RectF r = pictoscope::Layout(m_view, Context(), Hints());
  NotifyPaintRect();
  // A zoomed picture may reach beyond the control, but not over the title strip.
  const RECT area = m_parent ? m_parent->GetPos() : m_rcItem;
  // Rotated and animated pictures skip the frames path and are drawn by GDI+.
  if (!m_frames.empty() && m_view.rotation == 0 && !m_animated) {
    PaintFrames(hdc, r, area);
    return;
  }
  Gdiplus::Graphics g(hdc);
  g.SetClip(Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
  if (m_view.rotation != 0) {
    // Rotates about the picture's centre by 90 degrees for each quarter turn.
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    g.TranslateTransform(cx, cy);
    g.RotateTransform(90.0f * m_view.rotation);
    g.TranslateTransform(-cx, -cy);
  }
  const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  if (!m_animated && m_view.rotation == 0 && w > 0 && h > 0) {
    // Zoomed beyond its area, only the part that shows is drawn, from the
    // smallest source at least as detailed as the screen: a paint then costs
    // what the window's size costs, whatever the zoom and the picture's size.
    const float left = std::max(r.x, static_cast<float>(area.left));
    const float top = std::max(r.y, static_cast<float>(area.top));
    const float right = std::min(r.x + r.width, static_cast<float>(area.right));
    const float bottom = std::min(r.y + r.height, static_cast<float>(area.bottom));
    const bool clipped = left > r.x || top > r.y || right < r.x + r.width || bottom < r.y + r.height;
    if (clipped) {
      // Nothing of the picture lies inside the area.
      if (right <= left || bottom <= top) return;
      Gdiplus::Image* source = SourceFor(w, h);
      // These scales turn layout pixels into source pixels. For example, a source 1000 wide laid
      // out 4000 wide gives 0.25, so a visible left edge 600 past r.x starts at source x 150.
      const float sx = static_cast<float>(source->GetWidth()) / r.width;
      const float sy = static_cast<float>(source->GetHeight()) / r.height;
      g.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      g.DrawImage(source, Gdiplus::RectF(left, top, right - left, bottom - top), (left - r.x) * sx, (top - r.y) * sy,
                  (right - left) * sx, (bottom - top) * sy, Gdiplus::UnitPixel);
      return;
    }
  }
  // Caches only when the picture is shown smaller than its pixels and the paint size is at most 16
  // Mi pixels. For example, 4000×3000 shown at 1600×1200 is 1.92 M pixels, so it is cached.
  const bool reduce = !m_animated && w > 0 && h > 0 &&
                      static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) <= kMaxCachePixels &&
                      (static_cast<UINT>(w) < m_image->GetWidth() || static_cast<UINT>(h) < m_image->GetHeight());
  if (reduce) {
    const bool hit = m_cache && m_cacheW == w && m_cacheH == h;
    // On a cache miss with reductions at hand, a quick paint is drawn and the cache is left to the
    // refine timer.
    if (!hit && !m_reductions.empty() && !m_refineDue) {
      // A zoom or resize of a large picture: paint at once from the nearest
      // reduction, and keep a copy at paint size once the size has settled.
      g.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      // Half the detail is enough while the size changes, and halves the work.
      g.DrawImage(SourceFor(w / 2, h / 2), Gdiplus::RectF(r.x, r.y, r.width, r.height));
      if (m_manager) m_manager->SetTimer(this, kRefineTimerId, kRefineMs);
      return;
    }
    m_refineDue = false;
    if (!hit) {
      DropCache();
      // A failed allocation drops the cache, and the picture is then drawn directly below.
      m_cache = new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB);
      if (m_cache->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics cg(m_cache);
        // From a reduction at most twice the size, bilinear is smooth; a
        // bicubic pass over it would hold the window for seconds.
        cg.SetInterpolationMode(m_reductions.empty() ? Gdiplus::InterpolationModeHighQualityBicubic
                                                     : Gdiplus::InterpolationModeBilinear);
        cg.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        cg.DrawImage(SourceFor(w, h), Gdiplus::Rect(0, 0, w, h));
        m_cacheW = w;
        m_cacheH = h;
      } else {
        DropCache();
      }
    }
    if (m_cache) {
      // The cache is already at paint size, so no smoothing is needed.
      g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
      g.DrawImage(m_cache, Gdiplus::RectF(r.x, r.y, r.width, r.height));
      return;
    }
  }
  // Reached for animated or rotated pictures, for pictures enlarged beyond their pixels, for paint
  // sizes too large to cache, or when the cache could not be made.
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.DrawImage(m_image, Gdiplus::RectF(r.x, r.y, r.width, r.height));
  // The kit's frame timer selects the next frame and repaints.
}

// The key records position, size and visible part. A copy made for the same key is drawn as it is.
// Otherwise a quick stretched paint is drawn, and the background scaler is asked for an exact copy
// of the visible part.
void CMyImageControl::PaintFrames(HDC hdc, const pictoscope::RectF& r, const RECT& area) {
  PaintKey key;
  key.x = static_cast<int>(std::lround(r.x));
  key.y = static_cast<int>(std::lround(r.y));
  key.w = static_cast<int>(r.width);
  key.h = static_cast<int>(r.height);
  if (key.w <= 0 || key.h <= 0) return;
  // The visible part is the picture's rectangle clipped to the area.
  key.shown = RECT{std::max<LONG>(key.x, area.left), std::max<LONG>(key.y, area.top),
                   std::min<LONG>(key.x + key.w, area.right), std::min<LONG>(key.y + key.h, area.bottom)};
  const RECT& d = key.shown;
  if (d.right <= d.left || d.bottom <= d.top) return;
  if (m_paintCopy && m_paintKey == key) {
    Blend(hdc, d, *m_paintCopy, 0, 0, m_paintCopy->width, m_paintCopy->height, m_opaque);
    return;
  }
  // Until the copy is made: the nearest reduction stretched by the system,
  // at half the detail (cheap whatever the zoom).
  const Frame* quick = m_frames[0].get();
  for (const auto& f : m_frames) {
    if (f->width < key.w / 2 || f->height < key.h / 2) break;
    quick = f.get();
  }
  // For example, a 1000-wide quick frame at key.w 1600 gives fx 0.625, so a visible part starting
  // 320 into the picture reads from source x 200. The clamps keep at least one pixel and stay
  // inside the frame.
  const double fx = static_cast<double>(quick->width) / key.w, fy = static_cast<double>(quick->height) / key.h;
  const int sx = static_cast<int>((d.left - key.x) * fx), sy = static_cast<int>((d.top - key.y) * fy);
  const int sw = std::clamp(static_cast<int>(std::lround((d.right - d.left) * fx)), 1, quick->width - sx);
  const int sh = std::clamp(static_cast<int>(std::lround((d.bottom - d.top) * fy)), 1, quick->height - sy);
  Blend(hdc, d, *quick, sx, sy, sw, sh, m_opaque);
  // A pending or failed job for the same key is not started again.
  if ((m_scaleJob || m_scaleFailed) && m_scaleKey == key) return;  // already asked
  // The copy at paint size, from the smallest frame at least as detailed.
  std::shared_ptr<const Frame> source = m_frames[0];
  for (const auto& f : m_frames) {
    if (f->width < key.w || f->height < key.h) break;
    source = f;
  }
  if (!m_scaler) m_scaler = std::make_unique<PaintScaler>();
  PaintJob job;
  job.source = std::move(source);
  job.pictureWidth = key.w;
  job.pictureHeight = key.h;
  // The job covers only the visible part, in coordinates relative to the picture.
  job.left = d.left - key.x;
  job.top = d.top - key.y;
  job.width = d.right - d.left;
  job.height = d.bottom - d.top;
  m_scaleJob = m_scaler->Start(std::move(job));
  m_scaleKey = key;
  m_scaleFailed = false;
  if (m_manager) m_manager->SetTimer(this, kScaleTimerId, kScalePollMs);
}

// A stale tick stops its timer. A finished copy is kept with the key it was made for, and it is
// used only while later paints produce the same key.
void CMyImageControl::OnScaleTick() {
  if (m_scaleJob == 0 || !m_scaler) {
    if (m_manager) m_manager->KillTimer(this, kScaleTimerId);
    return;
  }
  std::shared_ptr<Frame> copy;
  const auto state = m_scaler->Take(m_scaleJob, &copy);
  if (state == PaintScaler::State::kRunning) return;
  if (m_manager) m_manager->KillTimer(this, kScaleTimerId);
  m_scaleJob = 0;
  if (state != PaintScaler::State::kDone || !copy) {
    m_scaleFailed = true;  // the quick paint stays; the same paint does not ask again
    return;
  }
  m_paintCopy = std::move(copy);
  m_paintKey = m_scaleKey;
  Invalidate();
}

// The picture is copied at its full pixel size into a bitmap compatible with the screen.
// Placeholders and controls without a manager copy nothing.
bool CMyImageControl::CopyToClipboard() {
  if (!m_image || m_view.placeholder || !m_manager) return false;
  const zq::ScopedClipboard clipboard(m_manager->GetPaintWindow());
  if (!clipboard.Opened()) return false;
  EmptyClipboard();
  const int w = static_cast<int>(m_image->GetWidth()), h = static_cast<int>(m_image->GetHeight());
  const zq::ScopedGetDC screen(nullptr);
  zq::ScopedBitmap bmp(CreateCompatibleBitmap(screen, w, h));
  bool placed = false;
  if (bmp) {
    {
      // This scope ends the memory DC and the selection before the bitmap is handed to the
      // clipboard.
      const zq::ScopedMemDC mem(screen);
      const zq::ScopedSelect selected(mem, bmp);
      Gdiplus::Graphics g(mem);
      g.DrawImage(m_image, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    placed = SetClipboardData(CF_BITMAP, bmp) != nullptr;
    if (placed) (void)bmp.Release();  // the clipboard owns it now
  }
  if (!placed) OutputDebugStringA("error CopyToClipboard\n");
  return placed;
}

// Returns false for placeholders, for an empty path and for a type with no encoder. Animated
// pictures write their original bytes, and a rotated view saves a turned clone, leaving the shown
// picture as it is.
bool CMyImageControl::Save(const std::wstring& path, const void* raw, size_t size) {
  if (m_view.placeholder || !m_image || path.empty()) return false;
  CLSID clsid;
  if (!zq::FindImageEncoder(pictoscope::MimeTypeForPath(std::wstring_view(path)), &clsid)) return false;
  if (m_animated) {
    // Re-encoding would keep only one frame: write what was received.
    return raw && size && WriteWholeFile(path, raw, size);
  }
  if (m_view.rotation == 0) return m_image->Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
  std::unique_ptr<Gdiplus::Image> copy(m_image->Clone());
  if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return false;
  // Uses the same 0 to 3 mapping of quarter turns as ApplyOrientation.
  copy->RotateFlip(static_cast<Gdiplus::RotateFlipType>(m_view.rotation));
  return copy->Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

// Only PNG and GIF are told apart. Any other format, and no picture at all, is reported as "jpeg".
std::string CMyImageControl::FormatName() const {
  if (!m_image) return "jpeg";
  GUID format = m_format;
  // A bitmap wrapped over decoded frames has no file format of its own, so decoded pictures use
  // the format the decoder reported.
  if (m_frames.empty()) m_image->GetRawFormat(&format);
  if (format == Gdiplus::ImageFormatPNG) return "png";
  if (format == Gdiplus::ImageFormatGIF) return "gif";
  return "jpeg";
}

}  // namespace pictoscope::win
