// A manual-reset event: set by any thread, waited on and reset by the worker.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fetchwell {

class WakeEvent {
 public:
  // Signals the event; it stays signalled until the waiter resets it, so a
  // Set that comes while the worker is busy is seen at its next wait.
  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_.store(true, std::memory_order_release);
    }
    cv_.notify_one();
  }

  // Clears the event without waiting: starts seen before this are picked up
  // by the scan that follows it, later ones set the event again.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_.store(false, std::memory_order_relaxed);
  }

  // Blocks without time limit until the event is signalled, then resets it.
  // Answers whether the worker had to sleep: false when the event came while
  // it was still watching (a caller chaining requests), true when it woke.
  bool WaitAndReset() {
    // A caller that chains requests starts the next one within microseconds
    // of the last callback; watching briefly first saves both threads a trip
    // through the scheduler. Then the worker sleeps and uses no CPU.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    while (!signalled_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const bool slept = !signalled_.load(std::memory_order_relaxed);
    cv_.wait(lock, [this] { return signalled_.load(std::memory_order_relaxed); });
    signalled_.store(false, std::memory_order_relaxed);
    return slept;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> signalled_{false};
};

}  // namespace fetchwell
