#pragma once
// PaintScaler: makes the copy of a large picture that a paint shows (the
// part inside the window, at the size it is shown) on a worker thread, from
// frames the decoder made, in plain code: the viewer thread only blits it.
// One job at a time: a newer Start, a Cancel or the destructor drops older
// work, whose copy is never handed out.
#include <memory>
#include <utility>

#include "win/latest_job.h"
#include "win/picture_decoder.h"

namespace pictoscope::win {

struct PaintJob {
  FramePtr source;                       // the frame sampled
  int pictureWidth = 0, pictureHeight = 0;  // the whole picture's size on screen
  int left = 0, top = 0, width = 0, height = 0;  // the part of it wanted
};

class PaintScaler {
 public:
  PaintScaler();

  // Starts `job` and drops any older one; the job's id.
  unsigned Start(PaintJob job) { return m_jobs.Start(std::move(job)); }
  void Cancel() { m_jobs.Cancel(); }

  using Jobs = LatestJob<PaintJob, std::shared_ptr<Frame>>;
  using State = Jobs::State;
  // The state of job `id`; on kDone `out` receives the copy (once).
  State Take(unsigned id, std::shared_ptr<Frame>* out) { return m_jobs.Take(id, out); }

 private:
  std::shared_ptr<Frame> Scale(unsigned id, const PaintJob& job);

  Jobs m_jobs;
};

}  // namespace pictoscope::win
