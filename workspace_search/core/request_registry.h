#pragma once
// Which live request id belongs to which request object, and which id is the
// latest category search (the one a newer search cancels). Dialog thread only.
#include <map>
#include <utility>
#include <vector>

namespace findwell {

template <class T>
class RequestRegistry {
 public:
  // Records a started request. A category search also becomes the latest one.
  void Add(int id, T* object, bool category_search) {
    entries_[id] = object;
    if (category_search) latest_search_ = id;
  }
  // Removes and answers the object of a finished request; null when the id is
  // unknown (cancelled, or never recorded): such a completion is dropped.
  T* Take(int id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    T* object = it->second;
    entries_.erase(it);
    return object;
  }
  // Forgets an id (its completion, if it still comes, is dropped).
  void Remove(int id) { entries_.erase(id); }
  // The latest category search id (0 before any).
  int LatestSearch() const { return latest_search_; }
  // Removes and answers every entry whose object satisfies pred (the requests
  // of a window that goes away), in id order.
  template <class Pred>
  std::vector<std::pair<int, T*>> TakeIf(Pred pred) {
    std::vector<std::pair<int, T*>> taken;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (pred(it->second)) {
        taken.emplace_back(it->first, it->second);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

 private:
  std::map<int, T*> entries_;
  int latest_search_ = 0;
};

}  // namespace findwell
