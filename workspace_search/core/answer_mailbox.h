#pragma once
// Answers on their way from fetchwell's worker thread to the dialog window.
// The worker keeps the answer here and posts only its request id, so the
// window never takes a pointer from a message (anyone may post to it), and
// the answers a window did not take before it went away are freed with it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace findwell {

// A finished request as fetchwell reported it.
struct RequestDone {
  int id = 0;
  int status = 0;
  std::string body;
};

class AnswerMailbox {
 public:
  using Window = uintptr_t;

  // Keeps the answer for `window` and calls post(window, id) under the lock;
  // when the post fails (the window is gone) the answer is dropped. Returns
  // whether it was posted.
  template <class Post>
  bool Deliver(Window window, RequestDone done, Post&& post) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = done.id;
    auto placed = answers_.insert_or_assign(id, Entry{window, std::move(done)}).first;
    if (post(window, id)) return true;
    answers_.erase(placed);
    return false;
  }

  // The answer with this id kept for `window`, removed; nothing for an id
  // this window was not sent (a forged or repeated message).
  std::optional<RequestDone> Take(Window window, int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(id);
    if (it == answers_.end() || it->second.window != window) return std::nullopt;
    RequestDone done = std::move(it->second.done);
    answers_.erase(it);
    return done;
  }

  // The window is destroyed: its answers still waiting are freed. Returns
  // how many there were.
  size_t DropFor(Window window) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (auto it = answers_.begin(); it != answers_.end();) {
      if (it->second.window == window) {
        it = answers_.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    return n;
  }

 private:
  struct Entry {
    Window window = 0;
    RequestDone done;
  };
  std::mutex mutex_;
  std::map<int, Entry> answers_;
};

}  // namespace findwell
