// A manual-reset event: set by any thread, waited on and reset by the worker.
#pragma once

#include <condition_variable>
#include <mutex>

namespace fetchwell {

class WakeEvent {
 public:
  // Signals the event; it stays signalled until the waiter resets it, so a
  // Set that comes while the worker is busy is seen at its next wait.
  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    cv_.notify_one();
  }

  // Blocks without time limit until the event is signalled, then resets it.
  void WaitAndReset() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

}  // namespace fetchwell
