#pragma once
// PictureDecoder: decodes a large picture off the viewer thread (GDI+ decode,
// EXIF orientation, and a few reductions kept beside the picture so that
// painting it small never scales the full picture again), into frames that
// other threads may read too. One job at a time:
// a newer Start, a Cancel or the destructor makes older work stop at its next
// step, and its result is freed, never handed out.
#include <windows.h>

#include <objidl.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "win/latest_job.h"

namespace pictoscope::win {

// A picture's pixels in a DIB section: premultiplied BGRA, rows top-down,
// four bytes a pixel. Never changed once made, so threads may share one.
struct Frame {
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // Null when the system has no room for it.
  static std::shared_ptr<Frame> Make(int width, int height);

  HBITMAP dib = nullptr;
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0;
  int Stride() const { return width * 4; }

 private:
  Frame() = default;
};
using FramePtr = std::shared_ptr<const Frame>;

struct DecodedPicture {
  // The upright picture at full size, then each next half the one before,
  // down to about the size of a thumbnail.
  std::vector<FramePtr> frames;
  GUID format{};  // the encoded format, as GDI+ names it
  bool opaque = false;  // no pixel lets the background through
};

class PictureDecoder {
 public:
  PictureDecoder();
  // The job is dropped and the worker waited for as the decoder goes: GDI+
  // must outlive it.

  // Starts decoding `bytes` (taken) and cancels any older job; the job's id.
  unsigned Start(std::vector<std::uint8_t> bytes) { return m_jobs.Start(std::move(bytes)); }
  // Cancels the job (if any); its result is never handed out.
  void Cancel() { m_jobs.Cancel(); }

  using Jobs = LatestJob<std::vector<std::uint8_t>, std::unique_ptr<DecodedPicture>>;
  using State = Jobs::State;
  // The state of job `id`; on kDone `out` receives the result (once).
  State Take(unsigned id, std::unique_ptr<DecodedPicture>* out) { return m_jobs.Take(id, out); }

 private:
  bool Cancelled(unsigned id) { return m_jobs.Cancelled(id); }
  // Frees `bytes` once the picture's stream has its copy.
  std::unique_ptr<DecodedPicture> Decode(unsigned id, std::vector<std::uint8_t>& bytes);

  Jobs m_jobs;
};

}  // namespace pictoscope::win
