/*
 * A strip item that shows one picture. The picture comes from raw bytes, from a decoded picture's
 * smallest reduction, or from the error image. It is drawn cropped by ThumbnailSource, and a still
 * picture keeps a copy scaled to the item's size. Every load path drops that copy, ShowDecoded
 * only once its own copy has succeeded, so a stale scaled copy is never painted. Selection sets a
 * 2-pixel border and raises an accessibility event. Items that are neither selected nor under the
 * mouse get an extra fill over them.
 */
#include "win/prev_view_item.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "core/orientation.h"
#include "core/image_geometry.h"
#include "skinkit/win/render.h"
#include "win/image_control.h"
#include "win/picture_decoder.h"

namespace pictoscope::win {

using namespace skinkit;

CPrevViewItem::CPrevViewItem() {
  SetBorderColor(0xFFFFFFFF);
  SetFixedWidth(90);
  SetAccessibleRole(L"listitem");
  m_cursor = L"hand";
}

CPrevViewItem::~CPrevViewItem() { DropCache(); }

// Answers "PrevViewItem" with itself, so callers can ask for this type by name; every other name
// goes to the base class.
void* CPrevViewItem::GetInterface(const std::wstring& name) {
  if (name == L"PrevViewItem") return this;
  return AnimatedPicture::GetInterface(name);
}

void CPrevViewItem::DropCache() {
  delete m_cache;
  m_cache = nullptr;
  m_cacheW = m_cacheH = 0;
}

void CPrevViewItem::AfterLoad(const void* data, size_t size) {
  // Thumbnails are upright like the picture itself.
  const int value = pictoscope::ReadExifOrientation(static_cast<const std::uint8_t*>(data), size);
  const pictoscope::Orientation o = pictoscope::OrientationFor(value);
  // Only a still picture is turned upright; an animated one is left as loaded.
  if (!m_animated && !o.Identity()) ApplyOrientation(m_image, o);
  Invalidate();
}

void CPrevViewItem::LoadFromMemory(const void* data, size_t size) {
  DropCache();
  if (!LoadImageFromMemory(data, size)) {
    ShowError();
    return;
  }
  AfterLoad(data, size);
}

// LockBits in write mode with a caller buffer pointed at the frame's bits makes UnlockBits copy
// those pixels into the new bitmap. The thumbnail then owns its pixels and no longer needs the
// frame.
void CPrevViewItem::ShowDecoded(DecodedPicture& decoded) {
  if (decoded.frames.empty()) {
    ShowError();
    return;
  }
  // A thumbnail needs no more than the smallest reduction: a copy of its own
  // (the frames go with the decoded picture).
  const Frame& small = *decoded.frames.back();
  auto copy = std::make_unique<Gdiplus::Bitmap>(small.width, small.height, PixelFormat32bppPARGB);
  Gdiplus::Rect all(0, 0, small.width, small.height);
  Gdiplus::BitmapData data{};
  data.Width = static_cast<UINT>(small.width);
  data.Height = static_cast<UINT>(small.height);
  data.Stride = small.Stride();
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = small.bits;
  if (copy->GetLastStatus() != Gdiplus::Ok ||
      copy->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                     &data) != Gdiplus::Ok) {
    ShowError();
    return;
  }
  copy->UnlockBits(&data);
  // The old cache and picture are freed only once the copy has succeeded. On failure the item
  // shows the error image.
  DropCache();
  FreeImage();
  m_image = copy.release();
  OnImageLoaded();
  Invalidate();
}

// Repaints even when the error image cannot be loaded, since the cache is already gone.
void CPrevViewItem::ShowError() {
  DropCache();
  if (!LoadImageByName(L"error404.png")) Invalidate();
}

// The accessibility event fires only when the item becomes selected, not on a repeat call or on
// deselection. The border and repaint follow every call.
void CPrevViewItem::SetSelected(bool selected) {
  const bool changed = selected != m_selected;
  m_selected = selected;
  if (changed && selected && m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_SELECTION, this);
  SetBorderSize(selected ? 2 : 0);
  Invalidate();
}

void CPrevViewItem::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case EventType::MouseEnter:
      m_hot = true;
      Invalidate();
      return;
    case EventType::MouseLeave:
      m_hot = false;
      Invalidate();
      return;
    case EventType::SetCursor:
      ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      return;
    case EventType::ButtonUp:
      // Counts as a click only when the button is released inside the item; ButtonDown is taken
      // here so the base class never sees it.
      if (PtInRect(&m_rcItem, event.ptMouse) && m_manager) m_manager->SendNotify(this, L"click");
      return;
    case EventType::ButtonDown:
      return;
    default:
      break;
  }
  AnimatedPicture::DoEvent(event);
}

void CPrevViewItem::PaintBkImage(HDC hdc) {
  if (!m_image) return;
  const int iw = m_rcItem.right - m_rcItem.left, ih = m_rcItem.bottom - m_rcItem.top;
  if (iw <= 0 || ih <= 0) return;
  const pictoscope::RectF src = pictoscope::ThumbnailSource(
      pictoscope::SizeI{static_cast<int>(m_image->GetWidth()), static_cast<int>(m_image->GetHeight())},
      pictoscope::SizeI{iw, ih});
  Gdiplus::Graphics g(hdc);
  if (!m_animated) {
    // A large picture is scaled down once, not on every repaint of the strip.
    if (!m_cache || m_cacheW != iw || m_cacheH != ih) {
      DropCache();
      m_cache = new Gdiplus::Bitmap(iw, ih, PixelFormat32bppPARGB);
      Gdiplus::Graphics cg(m_cache);
      cg.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      cg.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      cg.DrawImage(m_image, Gdiplus::RectF(0, 0, static_cast<float>(iw), static_cast<float>(ih)), src.x, src.y,
                   src.width, src.height, Gdiplus::UnitPixel);
      m_cacheW = iw;
      m_cacheH = ih;
    }
    g.DrawImage(m_cache, m_rcItem.left, m_rcItem.top, iw, ih);
    return;
  }
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.DrawImage(m_image,
              Gdiplus::RectF(static_cast<float>(m_rcItem.left), static_cast<float>(m_rcItem.top),
                             static_cast<float>(iw), static_cast<float>(ih)),
              src.x, src.y, src.width, src.height, Gdiplus::UnitPixel);
}

void CPrevViewItem::PaintBorder(HDC hdc) {
  AnimatedPicture::PaintBorder(hdc);
  // The extra fill covers every item that is neither selected nor hovered.
  if (!m_selected && !m_hot) render::FillColor(hdc, m_rcItem, 0x7F000000);
}

}  // namespace pictoscope::win
