#include "tests/history/support/memory_record_queue.h"

#include <string>

namespace vlx::test {

HistoryRecord MemoryRecordQueue::Append(HistoryRecord record) {
  const std::lock_guard lock(mutex_);
  record.id = static_cast<std::int64_t>(records_.size()) + 1;
  record.uid = "station-a-" + std::to_string(record.id);
  records_.push_back(record);
  return record;
}

std::vector<HistoryRecord> MemoryRecordQueue::Unsent(std::size_t limit, std::string&) {
  const std::lock_guard lock(mutex_);
  std::vector<HistoryRecord> unsent;
  for (const HistoryRecord& r : records_) {
    if (unsent.size() == limit) break;
    if (!sent_.contains(r.id)) unsent.push_back(r);
  }
  return unsent;
}

bool MemoryRecordQueue::MarkSent(std::span<const std::int64_t> ids, std::string& problem) {
  {
    const std::lock_guard lock(mutex_);
    if (failing_marks_ > 0) {
      --failing_marks_;
      problem = "the local history cannot be written";
      return false;
    }
    sent_.insert(ids.begin(), ids.end());
  }
  marked_.notify_all();
  return true;
}

void MemoryRecordQueue::FailMarks(int count) {
  const std::lock_guard lock(mutex_);
  failing_marks_ = count;
}

std::size_t MemoryRecordQueue::unsent_count() {
  const std::lock_guard lock(mutex_);
  return records_.size() - sent_.size();
}

bool MemoryRecordQueue::WaitAllMarked(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return marked_.wait_for(lock, limit, [&] { return sent_.size() == records_.size(); });
}

}  // namespace vlx::test
