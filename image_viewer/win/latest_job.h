#pragma once
// LatestJob: one worker thread that runs only the newest job. A newer Start,
// a Cancel or the destructor drops older work, whose result is never handed
// out; the viewer thread polls for the result by the job's id. Result is a
// pointer-like type: empty means the job failed.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace pictoscope::win {

template <class Job, class Result>
class LatestJob {
 public:
  // Runs on the worker; may ask Cancelled(id) to stop early. Takes what it
  // keeps of the job (the job is let go right after).
  using Work = std::function<Result(unsigned id, Job& job)>;

  explicit LatestJob(Work work) : m_work(std::move(work)) {}
  // Drops the job and waits for the worker.
  ~LatestJob() {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_quit = true;
      ++m_job;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
  }
  LatestJob(const LatestJob&) = delete;
  LatestJob& operator=(const LatestJob&) = delete;

  // Starts `job` and drops any older one; the job's id (never 0).
  unsigned Start(Job job) {
    unsigned id;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      id = NextId();
      m_next = std::move(job);
      m_jobTaken = false;
      if (!m_worker.joinable()) m_worker = std::thread(&LatestJob::Run, this);
    }
    m_wake.notify_all();
    return id;
  }

  // Drops the job (if any); its result is never handed out.
  void Cancel() {
    std::lock_guard<std::mutex> lock(m_lock);
    NextId();
    m_jobTaken = true;
    m_next = Job{};
  }

  enum class State { kRunning, kDone, kFailed, kUnknown };
  // The state of job `id`; on kDone `out` receives the result (once).
  State Take(unsigned id, Result* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (id == 0 || id != m_job) return State::kUnknown;
    if (m_doneId != id) return State::kRunning;
    m_doneId = 0;
    if (!m_result) return State::kFailed;
    *out = std::move(m_result);
    return State::kDone;
  }

  // Whether job `id` has been dropped (for the work to stop early).
  bool Cancelled(unsigned id) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_quit || id != m_job;
  }

 private:
  // A new newest id; under the lock. Any waiting result goes.
  unsigned NextId() {
    if (++m_job == 0) ++m_job;  // 0 means "no job"
    m_result = Result{};
    m_doneId = 0;
    return m_job;
  }

  void Run() {
    for (;;) {
      unsigned id;
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait(lock, [this] { return m_quit || !m_jobTaken; });
        if (m_quit) return;
        id = m_job;
        job = std::move(m_next);
        m_next = Job{};
        m_jobTaken = true;
      }
      Result result{};
      try {
        result = m_work(id, job);
      } catch (...) {
        result = Result{};  // out of memory: a failed job
      }
      job = Job{};  // lets go of what the job held before the lock
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_quit) return;
      if (id != m_job) continue;  // a newer job or a cancel: this result goes
      m_result = std::move(result);
      m_doneId = id;
    }
  }

  const Work m_work;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::thread m_worker;
  bool m_quit = false;
  unsigned m_job = 0;       // newest job id (0: none)
  bool m_jobTaken = true;   // the worker took m_next of m_job
  Job m_next{};
  unsigned m_doneId = 0;    // the finished job whose result waits in m_result
  Result m_result{};
};

}  // namespace pictoscope::win
