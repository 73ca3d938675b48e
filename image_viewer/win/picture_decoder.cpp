#include "win/picture_decoder.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/orientation.h"
#include "core/pixel_scale.h"

namespace pictoscope::win {

namespace {

// Larger pictures are refused, as the kit refuses them (address space of a
// 32-bit host).
constexpr unsigned long long kMaxPixels = 100ull * 1000 * 1000;
// Reductions stop once the long side is this small.
constexpr int kSmallestSide = 256;

PixelsView ViewOf(const Frame& f) { return PixelsView{f.bits, f.width, f.height, f.Stride()}; }

}  // namespace

std::shared_ptr<Frame> Frame::Make(int width, int height) {
  if (width <= 0 || height <= 0 || static_cast<unsigned long long>(width) * height > kMaxPixels) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // rows top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    return nullptr;
  }
  std::shared_ptr<Frame> f(new Frame);
  f->dib = dib;
  f->bits = static_cast<std::uint8_t*>(bits);
  f->width = width;
  f->height = height;
  return f;
}

Frame::~Frame() {
  if (dib) DeleteObject(dib);
}

PictureDecoder::PictureDecoder()
    : m_jobs([this](unsigned id, std::vector<std::uint8_t>& bytes) { return Decode(id, bytes); }) {}

std::unique_ptr<DecodedPicture> PictureDecoder::Decode(unsigned id, std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  auto out = std::make_unique<DecodedPicture>();
  // GDI+ does not report the orientation everywhere: read it from the bytes.
  const Orientation o = OrientationFor(ReadExifOrientation(bytes.data(), bytes.size()));
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  bytes = {};
  if (!stream) return nullptr;
  std::shared_ptr<Frame> full;
  {
    Gdiplus::Bitmap image(stream);
    UINT w = image.GetWidth(), h = image.GetHeight();
    bool ok = image.GetLastStatus() == Gdiplus::Ok && w > 0 && h > 0 &&
              static_cast<unsigned long long>(w) * h <= kMaxPixels && !Cancelled(id);
    if (ok && !o.Identity())
      ok = image.RotateFlip(static_cast<Gdiplus::RotateFlipType>(o.RotateFlipCode())) == Gdiplus::Ok;
    if (ok) {
      image.GetRawFormat(&out->format);
      w = image.GetWidth();
      h = image.GetHeight();
      full = Frame::Make(static_cast<int>(w), static_cast<int>(h));
      ok = full && !Cancelled(id);
    }
    if (ok) {
      // GDI+ converts straight into the frame: no second full-size copy.
      Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
      Gdiplus::BitmapData data{};
      data.Width = w;
      data.Height = h;
      data.Stride = full->Stride();
      data.PixelFormat = PixelFormat32bppPARGB;
      data.Scan0 = full->bits;
      ok = image.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                          PixelFormat32bppPARGB, &data) == Gdiplus::Ok;
      if (ok) {
        image.UnlockBits(&data);
      } else {
        // A GDI+ without caller buffers: its own copy, row by row.
        Gdiplus::BitmapData own{};
        ok = image.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &own) == Gdiplus::Ok;
        if (ok) {
          for (UINT y = 0; y < h; ++y)
            std::memcpy(full->bits + static_cast<std::ptrdiff_t>(y) * full->Stride(),
                        static_cast<const BYTE*>(own.Scan0) + static_cast<INT_PTR>(y) * own.Stride, w * 4u);
          image.UnlockBits(&own);
        }
      }
    }
    if (!ok) full.reset();
  }
  stream->Release();
  if (!full || Cancelled(id)) return nullptr;
  // An opaque picture is painted by plain copies, cheaper than blending.
  out->opaque = true;
  for (int y = 0; y < full->height && out->opaque; ++y) {
    const std::uint8_t* p = full->bits + static_cast<std::ptrdiff_t>(y) * full->Stride() + 3;
    for (int x = 0; x < full->width; ++x, p += 4)
      if (*p != 0xFF) {
        out->opaque = false;
        break;
      }
  }
  out->frames.push_back(full);

  // Reductions: half the picture each way, then each next half the one
  // before, averaged (so small paints stay smooth without a costly filter).
  for (;;) {
    const Frame& from = *out->frames.back();
    if (std::max(from.width, from.height) / 2 < kSmallestSide) break;
    std::shared_ptr<Frame> half = Frame::Make(from.width / 2, from.height / 2);
    if (!half) break;  // short of memory: paint from what there is
    if (!Halve(ViewOf(from), PixelsOut{half->bits, half->width, half->height, half->Stride()},
               [&] { return Cancelled(id); }))
      return nullptr;
    out->frames.push_back(std::move(half));
  }
  return out;
}

}  // namespace pictoscope::win
