// The local history's queue held in memory, for the factory sender's tests until they can run
// on the local store: records get an id and a uid as the store gives them, are handed out
// oldest first and stay until marked. A mark can be made to fail, as a locked or full local
// database would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "history/record_queue.h"

namespace vlx::test {

class MemoryRecordQueue final : public RecordQueue {
 public:
  // Keeps `record` with the next id and a uid of its own; returns the kept record.
  HistoryRecord Append(HistoryRecord record);

  std::vector<HistoryRecord> Unsent(std::size_t limit, std::string& problem) override;
  bool MarkSent(std::span<const std::int64_t> ids, std::string& problem) override;

  // The next `count` marks fail, as a local database that cannot be written.
  void FailMarks(int count);
  std::size_t unsent_count();
  // Waits until no record is left unsent; false when some still are after `limit`.
  bool WaitAllMarked(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable marked_;
  std::vector<HistoryRecord> records_;
  std::set<std::int64_t> sent_;
  int failing_marks_ = 0;
};

}  // namespace vlx::test
