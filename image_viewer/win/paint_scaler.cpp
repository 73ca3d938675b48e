/*
 * Runs each paint job on the LatestJob worker. Scale makes a frame the size of the wanted part and
 * fills it by bilinear sampling of the source, checking throughout whether its own job id was
 * cancelled.
 */
#include "win/paint_scaler.h"

#include "core/pixel_scale.h"

namespace pictoscope::win {

PaintScaler::PaintScaler() : m_jobs([this](unsigned id, PaintJob& job) { return Scale(id, job); }) {}

std::shared_ptr<Frame> PaintScaler::Scale(unsigned id, const PaintJob& job) {
  if (!job.source) return nullptr;
  std::shared_ptr<Frame> copy = Frame::Make(job.width, job.height);
  const Frame* s = job.source.get();
  auto cancelled = [&] { return m_jobs.Cancelled(id); };
  // When the frame cannot be made, or ScaleBilinear returns false, the result is null, so no
  // partial copy is handed out.
  if (copy && !ScaleBilinear(PixelsView{s->bits, s->width, s->height, s->Stride()}, job.pictureWidth,
                             job.pictureHeight, job.left, job.top,
                             PixelsOut{copy->bits, copy->width, copy->height, copy->Stride()}, cancelled))
    copy.reset();
  return copy;
}

}  // namespace pictoscope::win
