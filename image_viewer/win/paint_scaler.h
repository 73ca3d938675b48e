#pragma once
// PaintScaler: makes the copy of a large picture that a paint shows (the
// part inside the window, at the size it is shown) on a worker thread, from
// frames the decoder made, in plain code: the viewer thread only blits it.
// One job at a time: a newer Start, a Cancel or the destructor drops older
// work, whose copy is never handed out.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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
  ~PaintScaler();
  PaintScaler(const PaintScaler&) = delete;
  PaintScaler& operator=(const PaintScaler&) = delete;

  // Starts `job` and drops any older one; the job's id.
  unsigned Start(PaintJob job);
  void Cancel();

  enum class State { kRunning, kDone, kFailed, kUnknown };
  // The state of job `id`; on kDone `out` receives the copy (once).
  State Take(unsigned id, std::shared_ptr<Frame>* out);

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::thread m_worker;
  bool m_quit = false;
  unsigned m_job = 0;
  bool m_jobTaken = true;
  PaintJob m_next;
  unsigned m_doneId = 0;
  std::shared_ptr<Frame> m_result;
};

}  // namespace pictoscope::win
