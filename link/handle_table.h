// The table behind a port library's handles: what each open handle stands for, under a lock.
//
// Handles are given out in turn from a first value and are not reused while the table lives
// (0 is never given, and a handle still open is skipped after a wrap-around), so a stale
// handle never reaches another port. Entries are shared: a caller that found one keeps it
// alive after the table's lock is released, so the lock is never held during I/O and a close
// on one thread lets a read on another finish before the port goes away.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "link/port_library.h"

namespace vlx {

template <typename Entry>
class HandleTable {
 public:
  explicit HandleTable(PortHandle first = 1) : next_(first) {}

  // Gives `entry` the next free handle.
  PortHandle Add(std::shared_ptr<Entry> entry) {
    const std::lock_guard lock(mutex_);
    return AddLocked(std::move(entry));
  }

  // As Add, unless `refuse(entry)` holds for an entry already open: then nothing is added and
  // 0 is returned. The test and the addition are one step, so two threads cannot both pass it.
  template <typename Refuse>
  PortHandle AddUnless(std::shared_ptr<Entry> entry, Refuse refuse) {
    const std::lock_guard lock(mutex_);
    for (const auto& [handle, open] : entries_) {
      if (refuse(*open)) return 0;
    }
    return AddLocked(std::move(entry));
  }

  // The entry of `handle`; null for a handle that names nothing open.
  std::shared_ptr<Entry> Find(PortHandle handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(handle);
    return found != entries_.end() ? found->second : nullptr;
  }

  // Takes `handle` out of the table and hands its entry over (null when it named nothing).
  std::shared_ptr<Entry> Remove(PortHandle handle) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(handle);
    if (found == entries_.end()) return nullptr;
    std::shared_ptr<Entry> entry = std::move(found->second);
    entries_.erase(found);
    return entry;
  }

  // True when `test(entry)` holds for any open entry.
  template <typename Test>
  bool Any(Test test) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [handle, entry] : entries_) {
      if (test(*entry)) return true;
    }
    return false;
  }

  std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  PortHandle AddLocked(std::shared_ptr<Entry> entry) {
    while (next_ == 0 || entries_.contains(next_)) ++next_;
    const PortHandle handle = next_++;
    entries_.emplace(handle, std::move(entry));
    return handle;
  }

  mutable std::mutex mutex_;
  std::map<PortHandle, std::shared_ptr<Entry>> entries_;
  PortHandle next_;
};

}  // namespace vlx
