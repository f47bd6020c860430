// The local history as the queue of the factory database: records that have not reached the
// factory server yet, oldest first, and a mark once the server has them. The local store is
// the one that implements it; the sender only reads and marks, so a record is never lost
// (it stays until marked) and the server's unique key on `uid` keeps a record that was sent
// twice (sent, then the mark lost) from being kept twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "history/history_record.h"

namespace vlx {

class RecordQueue {
 public:
  virtual ~RecordQueue() = default;
  // Up to `limit` records not marked sent, oldest first. Empty when none, or when the store
  // cannot be read (then `problem` says why).
  virtual std::vector<HistoryRecord> Unsent(std::size_t limit, std::string& problem) = 0;
  // Marks these records (by `id`) as held by the factory server. False, with `problem`, when
  // the mark could not be written: they will be sent again, and the server keeps them once.
  virtual bool MarkSent(std::span<const std::int64_t> ids, std::string& problem) = 0;
};

}  // namespace vlx
