#pragma once
// Which live request id belongs to which request object, and which id is the
// latest category search (the one a newer search cancels). Dialog thread only.
#include <map>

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
  bool Contains(int id) const { return entries_.count(id) != 0; }
  size_t Size() const { return entries_.size(); }
  // Forgets every id that maps to object (an object being destroyed).
  void RemoveObject(const T* object) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second == object) it = entries_.erase(it);
      else ++it;
    }
  }

 private:
  std::map<int, T*> entries_;
  int latest_search_ = 0;
};

}  // namespace findwell
