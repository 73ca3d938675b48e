#include "win/picture_decoder.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstddef>

#include "core/orientation.h"

namespace pictoscope::win {

namespace {

// Larger pictures are refused, as the kit refuses them (address space of a
// 32-bit host).
constexpr unsigned long long kMaxPixels = 100ull * 1000 * 1000;
// Reductions stop once the long side is this small.
constexpr UINT kSmallestSide = 256;

// Averages each 2 x 2 block of `from` into a new bitmap of half its size each
// way. Reads `from` a band at a time, so no full-size copy is ever made.
template <class Cancelled>
std::unique_ptr<Gdiplus::Bitmap> Halve(Gdiplus::Bitmap* from, Cancelled cancelled) {
  const UINT w = from->GetWidth() / 2, h = from->GetHeight() / 2;
  if (w == 0 || h == 0) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(static_cast<INT>(w), static_cast<INT>(h),
                                                           PixelFormat32bppPARGB));
  if (out->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData dst{};
  if (out->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &dst) != Gdiplus::Ok) return nullptr;
  constexpr UINT kBandRows = 32;  // output rows per band read
  bool ok = true;
  for (UINT y0 = 0; y0 < h && ok; y0 += kBandRows) {
    if (cancelled()) {
      ok = false;
      break;
    }
    const UINT rows = std::min(kBandRows, h - y0);
    Gdiplus::Rect band(0, static_cast<INT>(y0 * 2), static_cast<INT>(w * 2), static_cast<INT>(rows * 2));
    Gdiplus::BitmapData src{};
    if (from->LockBits(&band, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &src) != Gdiplus::Ok) {
      ok = false;
      break;
    }
    for (UINT y = 0; y < rows; ++y) {
      const BYTE* a = static_cast<const BYTE*>(src.Scan0) + static_cast<INT_PTR>(2 * y) * src.Stride;
      const BYTE* b = a + src.Stride;
      BYTE* d = static_cast<BYTE*>(dst.Scan0) + static_cast<INT_PTR>(y0 + y) * dst.Stride;
      for (UINT x = 0; x < w; ++x, a += 8, b += 8, d += 4)
        for (int c = 0; c < 4; ++c) d[c] = static_cast<BYTE>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
    }
    from->UnlockBits(&src);
  }
  out->UnlockBits(&dst);
  if (!ok) return nullptr;
  return out;
}

}  // namespace

DecodedPicture::DecodedPicture() = default;
DecodedPicture::~DecodedPicture() {
  reductions.clear();
  image.reset();  // before the stream it may read from
  if (stream) stream->Release();
}

PictureDecoder::PictureDecoder() = default;

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_quit = true;
    ++m_job;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

unsigned PictureDecoder::Start(std::vector<std::uint8_t> bytes) {
  unsigned id;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (++m_job == 0) ++m_job;  // 0 means "no job"
    id = m_job;
    m_bytes = std::move(bytes);
    m_jobTaken = false;
    m_result.reset();
    m_doneId = 0;
    if (!m_worker.joinable()) m_worker = std::thread(&PictureDecoder::Run, this);
  }
  m_wake.notify_all();
  return id;
}

void PictureDecoder::Cancel() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (++m_job == 0) ++m_job;
  m_jobTaken = true;
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_result.reset();
  m_doneId = 0;
}

PictureDecoder::State PictureDecoder::Take(unsigned id, std::unique_ptr<DecodedPicture>* out) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (id == 0 || id != m_job) return State::kUnknown;
  if (m_doneId != id) return State::kRunning;
  m_doneId = 0;
  if (m_doneFailed) return State::kFailed;
  *out = std::move(m_result);
  return State::kDone;
}

bool PictureDecoder::Cancelled(unsigned id) {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_quit || id != m_job;
}

void PictureDecoder::Run() {
  for (;;) {
    unsigned id;
    std::vector<std::uint8_t> bytes;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_wake.wait(lock, [this] { return m_quit || !m_jobTaken; });
      if (m_quit) return;
      id = m_job;
      bytes = std::move(m_bytes);
      m_bytes = {};
      m_jobTaken = true;
    }
    std::unique_ptr<DecodedPicture> result;
    try {
      result = Decode(id, bytes);
    } catch (...) {
      result.reset();  // out of memory: a failed decode
    }
    bytes = {};
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_quit) return;
    if (id != m_job) continue;  // a newer job or a cancel: this result goes
    m_result = std::move(result);
    m_doneFailed = !m_result;
    m_doneId = id;
  }
}

std::unique_ptr<DecodedPicture> PictureDecoder::Decode(unsigned id, std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  auto out = std::make_unique<DecodedPicture>();
  // GDI+ does not report the orientation everywhere: read it from the bytes.
  const Orientation o = OrientationFor(ReadExifOrientation(bytes.data(), bytes.size()));
  // GDI+ may read the picture from its stream later: the stream (a copy of
  // the bytes) stays with the picture.
  out->stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  bytes = {};
  if (!out->stream) return nullptr;
  out->image.reset(new Gdiplus::Bitmap(out->stream));
  const UINT w = out->image->GetWidth(), h = out->image->GetHeight();
  if (out->image->GetLastStatus() != Gdiplus::Ok || w == 0 || h == 0 ||
      static_cast<unsigned long long>(w) * h > kMaxPixels)
    return nullptr;
  if (Cancelled(id)) return nullptr;

  if (!o.Identity()) {
    if (out->image->RotateFlip(static_cast<Gdiplus::RotateFlipType>(o.RotateFlipCode())) != Gdiplus::Ok)
      return nullptr;
    out->image->RemovePropertyItem(PropertyTagOrientation);  // a saved copy must not be turned twice
  }
  if (Cancelled(id)) return nullptr;

  // Reductions: half the picture each way, then each next half the one
  // before, averaged (so small paints stay smooth without a costly filter).
  Gdiplus::Bitmap* from = out->image.get();
  while (std::max(from->GetWidth(), from->GetHeight()) / 2 >= kSmallestSide) {
    std::unique_ptr<Gdiplus::Bitmap> r = Halve(from, [&] { return Cancelled(id); });
    if (Cancelled(id)) return nullptr;
    if (!r) break;  // short of memory: paint from what there is
    out->reductions.push_back(std::move(r));
    from = out->reductions.back().get();
  }
  return out;
}

}  // namespace pictoscope::win
