#include "win/picture_decoder.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>

#include "core/actions.h"

namespace pictoscope::win {

namespace {

// Larger pictures are refused, as the kit refuses them (address space of a
// 32-bit host).
constexpr unsigned long long kMaxPixels = 100ull * 1000 * 1000;
// Reductions stop once the long side is this small.
constexpr UINT kSmallestSide = 256;

}  // namespace

DecodedPicture::DecodedPicture() = default;
DecodedPicture::~DecodedPicture() = default;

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

std::unique_ptr<DecodedPicture> PictureDecoder::Decode(unsigned id, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  // Our own bitmap of the decoded pixels: it must not depend on the bytes,
  // which go when the job ends.
  std::unique_ptr<Gdiplus::Bitmap> image;
  {
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> source(new Gdiplus::Bitmap(stream));
    const UINT w = source->GetWidth(), h = source->GetHeight();
    if (source->GetLastStatus() != Gdiplus::Ok || w == 0 || h == 0 ||
        static_cast<unsigned long long>(w) * h > kMaxPixels) {
      source.reset();
      stream->Release();
      return nullptr;
    }
    if (!Cancelled(id)) {
      image.reset(new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB));
      if (image->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics g(image.get());
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.DrawImage(source.get(), Gdiplus::Rect(0, 0, static_cast<INT>(w), static_cast<INT>(h)), 0, 0,
                    static_cast<INT>(w), static_cast<INT>(h), Gdiplus::UnitPixel);
      } else {
        image.reset();
      }
    }
    source.reset();
    stream->Release();
  }
  if (!image || Cancelled(id)) return nullptr;

  // GDI+ does not report the orientation everywhere: read it from the bytes.
  const Orientation o = OrientationFor(ReadExifOrientation(bytes.data(), bytes.size()));
  if (!o.Identity()) image->RotateFlip(static_cast<Gdiplus::RotateFlipType>(o.RotateFlipCode()));
  if (Cancelled(id)) return nullptr;

  auto out = std::make_unique<DecodedPicture>();
  out->image = std::move(image);
  // Reductions: the first a quarter of the picture each way, each next half
  // the one before each way, drawn with a filter so small paints stay smooth.
  Gdiplus::Bitmap* from = out->image.get();
  UINT w = from->GetWidth() / 4, h = from->GetHeight() / 4;
  while (std::max(w, h) >= kSmallestSide && std::min(w, h) > 0) {
    if (Cancelled(id)) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> r(new Gdiplus::Bitmap(static_cast<INT>(w), static_cast<INT>(h),
                                                           PixelFormat32bppPARGB));
    if (r->GetLastStatus() != Gdiplus::Ok) break;  // short of memory: paint from what there is
    {
      Gdiplus::Graphics g(r.get());
      g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
      g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      g.DrawImage(from, Gdiplus::Rect(0, 0, static_cast<INT>(w), static_cast<INT>(h)));
    }
    out->reductions.push_back(std::move(r));
    from = out->reductions.back().get();
    w /= 2;
    h /= 2;
  }
  return out;
}

}  // namespace pictoscope::win
