/*
 * Plays images, mainly animated GIFs, in a control. A name is resolved through the resource
 * package, trying a double-size variant on 200 % screens, and then as a file path. The bytes are
 * decoded by GDI+ from a memory IStream that is kept alive alongside the image. OnImageLoaded
 * reads the frame count and per-frame delays, and a manager timer then moves the active frame on,
 * invalidating the control each time; PaintBkImage stretches whichever frame is active into the
 * control's rect. A bkimage set before the control has a manager is only stored, and DoInit loads
 * it.
 */
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>

#include "common/gif_delay.h"
#include "skinkit/win/controls.h"
#include "skinkit/win/package.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/util.h"

namespace skinkit {

namespace {
constexpr UINT kGifTimerId = 0x5A01;
}

AnimatedPicture::AnimatedPicture() = default;

AnimatedPicture::~AnimatedPicture() {
  // Stops the timer first so no timer event reaches a destroyed control.
  if (m_manager) m_manager->KillTimer(this, kGifTimerId);
  FreeImage();
}

std::wstring AnimatedPicture::GetClass() const { return L"GifAnim"; }
void* AnimatedPicture::GetInterface(const std::wstring& name) {
  if (util::IEquals(name, L"GifAnim") || util::IEquals(name, L"AnimatedPicture")) return this;
  return Control::GetInterface(name);
}

void AnimatedPicture::FreeImage() {
  if (m_manager) m_manager->KillTimer(this, kGifTimerId);
  // The image is deleted before the stream it reads from is released.
  delete m_image;
  m_image = nullptr;
  if (m_stream) static_cast<IStream*>(m_stream)->Release();
  m_stream = nullptr;
  // Every field is reset, so a failed load leaves an empty, stopped control.
  m_frameCount = 0;
  m_frameIndex = 0;
  m_animated = false;
  m_delaysMs.clear();
  m_playing = false;
}

bool AnimatedPicture::LoadImageFromMemory(const void* data, size_t size) {
  FreeImage();
  m_loadedName.clear();
  // The upper bound keeps the size within the UINT that SHCreateMemStream takes.
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  if (!stream) return false;
  auto* img = Gdiplus::Image::FromStream(stream);
  if (!img || img->GetLastStatus() != Gdiplus::Ok || img->GetWidth() == 0 || img->GetHeight() == 0 ||
      static_cast<unsigned long long>(img->GetWidth()) * img->GetHeight() > kMaxImagePixels) {
    delete img;
    stream->Release();
    return false;
  }
  m_image = img;
  m_stream = stream;  // GDI+ reads frames from the stream later
  OnImageLoaded();
  return true;
}

bool AnimatedPicture::LoadImageByName(const std::wstring& name) {
  if (name.empty()) {
    FreeImage();
    m_loadedName.clear();
    Invalidate();
    return false;
  }
  std::string bytes;
  // A control without a manager reads from the global resource package.
  auto package = m_manager ? m_manager->GetPackage() : PaintManager::GetResourcePackage();
  bool ok = false;
  if (package) {
    // A double-size variant on 200 % screens.
    if (m_manager && m_manager->GetDpiScale() >= 200) {
      size_t dot = name.find_last_of(L'.');
      if (dot != std::wstring::npos)
        for (const wchar_t* suffix : {L"_2x", L"@2x"})
          if (!ok) ok = package->ReadFile(name.substr(0, dot) + suffix + name.substr(dot), bytes);
    }
    if (!ok) ok = package->ReadFile(name, bytes);
  }
  if (!ok) {
    FILE* f = _wfopen(name.c_str(), L"rb");
    if (f) {
      // Reads the file in 64 KiB chunks until fread returns 0; an empty file counts as a failure.
      char buf[65536];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
      fclose(f);
      ok = !bytes.empty();
    }
  }
  if (!ok || !LoadImageFromMemory(bytes.data(), bytes.size())) {
    // A failed load shows nothing rather than the previous picture.
    FreeImage();
    m_loadedName.clear();
    Invalidate();
    return false;
  }
  m_loadedName = name;
  return true;
}

void AnimatedPicture::OnImageLoaded() {
  m_frameCount = 1;
  UINT dims = m_image->GetFrameDimensionsCount();
  if (dims > 0) {
    std::vector<GUID> ids(dims);
    m_image->GetFrameDimensionsList(ids.data(), dims);
    // Only the first frame dimension is counted. A count of 0 is raised to 1, so the modulo in
    // PlayGif and OnTimer never divides by zero.
    m_frameCount = m_image->GetFrameCount(&ids[0]);
    if (m_frameCount == 0) m_frameCount = 1;
  }
  m_animated = m_frameCount > 1;
  // Every frame starts at 100 ms, and frames beyond the entries in the delay property keep that
  // value.
  m_delaysMs.assign(m_frameCount, 100);
  if (m_animated) {
    UINT size = m_image->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size > 0) {
      std::vector<BYTE> buf(size);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
      if (m_image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
        const UINT* delays = static_cast<const UINT*>(item->value);
        // The property holds one UINT for each frame; zq::GifFrameDelayMs converts each entry to
        // milliseconds.
        UINT n = item->length / sizeof(UINT);
        for (UINT i = 0; i < m_frameCount && i < n; ++i) m_delaysMs[i] = zq::GifFrameDelayMs(delays[i]);
      }
    }
    GUID time = Gdiplus::FrameDimensionTime;
    m_image->SelectActiveFrame(&time, 0);
  }
  m_frameIndex = 0;
  if (m_autoPlay && IsVisible()) PlayGif();
  Invalidate();
}

void AnimatedPicture::PlayGif() {
  if (!m_animated || !m_manager) {
    // Without a manager there is no timer, so only the flag is recorded, and it stays false for
    // still images.
    m_playing = m_animated;
    return;
  }
  m_playing = true;
  // The delay of the frame now showing decides when the next one appears.
  m_manager->SetTimer(this, kGifTimerId, m_delaysMs[m_frameIndex % m_delaysMs.size()]);
}

void AnimatedPicture::PauseGif() {
  m_playing = false;
  if (m_manager) m_manager->KillTimer(this, kGifTimerId);
}

void AnimatedPicture::StopGif() {
  PauseGif();
  m_frameIndex = 0;
  if (m_image && m_animated) {
    GUID time = Gdiplus::FrameDimensionTime;
    m_image->SelectActiveFrame(&time, 0);
  }
  Invalidate();
}

void AnimatedPicture::OnTimer() {
  if (!m_animated || !m_image || !m_manager) return;
  m_manager->KillTimer(this, kGifTimerId);
  // The index wraps at the end, so a 3-frame image goes 0, 1, 2, 0.
  m_frameIndex = (m_frameIndex + 1) % m_frameCount;
  GUID time = Gdiplus::FrameDimensionTime;
  m_image->SelectActiveFrame(&time, m_frameIndex);
  Invalidate();
  // Each frame gets its own interval because the timer is killed and set again. For example, with
  // delays {100, 50}, frame 1 appears after 100 ms and frame 0 returns 50 ms later.
  if (m_playing) m_manager->SetTimer(this, kGifTimerId, m_delaysMs[m_frameIndex]);
}

void AnimatedPicture::SetVisible(bool visible) {
  Control::SetVisible(visible);
  if (visible) {
    if (m_autoPlay && m_animated) PlayGif();
  } else {
    PauseGif();
  }
}

void AnimatedPicture::SetBkImage(const std::wstring& name) {
  // Returns early when the name is unchanged and already loaded, or when there is no manager yet;
  // DoInit loads the image later.
  if (name == m_bkImage && (m_image || !m_manager)) return;
  m_bkImage = name;
  if (m_manager) LoadImageByName(name);
}

void AnimatedPicture::SetAttribute(const std::wstring& name, const std::wstring& value) {
  bool b;
  if (util::IEquals(name, L"bkimage")) SetBkImage(value);
  else if (util::IEquals(name, L"autoplay")) { if (util::ParseBool(value, b)) m_autoPlay = b; }
  else if (util::IEquals(name, L"autosize")) { /* size comes from the layout */ }
  else Control::SetAttribute(name, value);
}

void AnimatedPicture::DoInit() {
  if (!m_bkImage.empty() && !m_image) LoadImageByName(m_bkImage);
  else if (m_animated && m_autoPlay && IsVisible()) PlayGif();
}

void AnimatedPicture::DoEvent(TEventUI& event) {
  if (event.Type == EventType::Timer && event.wParam == kGifTimerId) {
    OnTimer();
    return;
  }
  Control::DoEvent(event);
}

void AnimatedPicture::PaintBkImage(HDC hdc) {
  if (!m_image) return;
  Gdiplus::Graphics g(hdc);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  // Half-pixel offset with bicubic sampling keeps the stretched frame's edges aligned.
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.DrawImage(m_image, Gdiplus::Rect(m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                                     m_rcItem.bottom - m_rcItem.top));
}

}  // namespace skinkit
