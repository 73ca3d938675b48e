// The worker's wake event: set by any thread, taken by the worker. It reaches
// the worker wherever it waits: asleep with nothing to do (a condition
// variable), or waiting for socket activity of running transfers (libcurl's
// own wake-up of the multi handle), so a start never waits for a transfer.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fetchwell {

class WakeEvent {
 public:
  // Signals the event; it stays signalled until the worker takes it, so a Set
  // that comes while the worker is busy is seen before it waits again. multi
  // is the handle the worker may be waiting on.
  void Set(CURLM* multi) {
    bool was_set;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      was_set = signalled_.exchange(true);
    }
    if (was_set) return;  // the worker has not taken the last one yet
    cv_.notify_one();
    // Interrupts a wait for socket activity. Only when the worker is in one
    // (or about to be): a caller that chains requests one at a time would
    // otherwise pay two extra system calls per request. Both flags are
    // sequentially consistent, so either this sees socket_wait_ or the
    // worker sees signalled_ before it waits.
    if (multi && socket_wait_.load()) curl_multi_wakeup(multi);
  }

  // Bracket the worker's wait for socket activity: Begin answers false, and
  // the worker must not wait, when the event is already set.
  bool BeginSocketWait() {
    socket_wait_.store(true);
    if (!signalled_.load()) return true;
    socket_wait_.store(false);
    return false;
  }
  void EndSocketWait() { socket_wait_.store(false); }

  bool IsSet() const { return signalled_.load(std::memory_order_acquire); }

  // Clears the event and answers whether it was set: starts made before this
  // are picked up by the scan that follows, later ones set it again.
  bool Take() { return signalled_.exchange(false, std::memory_order_acq_rel); }

  // With no transfer running: blocks without time limit until the event is
  // set (it stays set for Take).
  void WaitIdle() {
    // A caller that chains requests starts the next one within microseconds
    // of the last callback; watching briefly first saves both threads a trip
    // through the scheduler. Then the worker sleeps and uses no CPU.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    while (!IsSet() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return signalled_.load(std::memory_order_relaxed); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> signalled_{false};
  std::atomic<bool> socket_wait_{false};  // the worker waits (or is about to) in curl_multi_poll
};

}  // namespace fetchwell
