#pragma once
// Things on their way from another thread (or from a handler) to a window.
// The sender keeps the thing here and posts only its id, so a window never
// takes a pointer from a message (any process may post to it), and what a
// window did not take before it went away is freed with it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zq {

template <class T>
class Mailbox {
 public:
  using Window = std::uintptr_t;
  using Id = std::uintptr_t;  // fits a message's WPARAM on both targets

  // Keeps `item` for `window` under `id` (replacing one kept under the same
  // id) and calls post(window, id) under the lock, so the window cannot look
  // for it before it is there; when the post fails (the window is gone) the
  // item is dropped. Returns whether it was posted.
  template <class Post>
  bool Deliver(Window window, Id id, T item, Post&& post) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto placed = items_.insert_or_assign(id, Entry{window, std::move(item)}).first;
    if (post(window, id)) return true;
    items_.erase(placed);
    return false;
  }

  // The same under a new id of the mailbox's own choosing (never 0, never
  // one still kept).
  template <class Post>
  bool Deliver(Window window, T item, Post&& post) {
    std::lock_guard<std::mutex> lock(mutex_);
    do {
      if (++next_ == 0) ++next_;
    } while (items_.count(next_) != 0);
    auto placed = items_.emplace(next_, Entry{window, std::move(item)}).first;
    if (post(window, next_)) return true;
    items_.erase(placed);
    return false;
  }

  // What was kept for `window` under `id`, removed; nothing for an id this
  // window was not sent (a forged or repeated message).
  std::optional<T> Take(Window window, Id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(id);
    if (it == items_.end() || it->second.window != window) return std::nullopt;
    std::optional<T> item(std::move(it->second.item));
    items_.erase(it);
    return item;
  }

  // The window is destroyed: what still waits for it is freed. Returns how
  // many there were.
  std::size_t DropFor(Window window) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (auto it = items_.begin(); it != items_.end();) {
      if (it->second.window == window) {
        it = items_.erase(it);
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
    T item;
  };
  std::mutex mutex_;
  std::map<Id, Entry> items_;
  Id next_ = 0;
};

}  // namespace zq
