#include "win/paint_scaler.h"

#include "core/pixel_scale.h"

namespace pictoscope::win {

PaintScaler::PaintScaler() = default;

PaintScaler::~PaintScaler() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_quit = true;
    ++m_job;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

unsigned PaintScaler::Start(PaintJob job) {
  unsigned id;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (++m_job == 0) ++m_job;  // 0 means "no job"
    id = m_job;
    m_next = std::move(job);
    m_jobTaken = false;
    m_result.reset();
    m_doneId = 0;
    if (!m_worker.joinable()) m_worker = std::thread(&PaintScaler::Run, this);
  }
  m_wake.notify_all();
  return id;
}

void PaintScaler::Cancel() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (++m_job == 0) ++m_job;
  m_jobTaken = true;
  m_next = PaintJob{};
  m_result.reset();
  m_doneId = 0;
}

PaintScaler::State PaintScaler::Take(unsigned id, std::shared_ptr<Frame>* out) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (id == 0 || id != m_job) return State::kUnknown;
  if (m_doneId != id) return State::kRunning;
  m_doneId = 0;
  if (!m_result) return State::kFailed;
  *out = std::move(m_result);
  return State::kDone;
}

void PaintScaler::Run() {
  for (;;) {
    unsigned id;
    PaintJob job;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_wake.wait(lock, [this] { return m_quit || !m_jobTaken; });
      if (m_quit) return;
      id = m_job;
      job = std::move(m_next);
      m_next = PaintJob{};
      m_jobTaken = true;
    }
    auto cancelled = [&] {
      std::lock_guard<std::mutex> lock(m_lock);
      return m_quit || id != m_job;
    };
    std::shared_ptr<Frame> copy;
    try {
      if (job.source) copy = Frame::Make(job.width, job.height);
      const Frame* s = job.source.get();
      if (copy && !ScaleBilinear(PixelsView{s->bits, s->width, s->height, s->Stride()}, job.pictureWidth,
                                 job.pictureHeight, job.left, job.top,
                                 PixelsOut{copy->bits, copy->width, copy->height, copy->Stride()}, cancelled))
        copy.reset();
    } catch (...) {
      copy.reset();  // out of memory: no copy, the quick paint stays
    }
    job = PaintJob{};  // lets go of the frame before the lock
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_quit) return;
    if (id != m_job) continue;
    m_result = std::move(copy);
    m_doneId = id;
  }
}

}  // namespace pictoscope::win
