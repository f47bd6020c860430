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

HistoryRecord SampleRecord(int n) {
  HistoryRecord r;
  r.time_utc = "2026-12-1" + std::to_string(n % 10) + "T08:00:0" + std::to_string(n % 10) + ".123Z";
  r.host = "line-3";
  r.user = "operator";
  r.program = "vlx880gw-update";
  r.program_version = "1.0.0";
  r.station = n % 2 == 0;
  r.device = "/dev/ttyACM" + std::to_string(n);
  r.usb_serial = "A1B2-" + std::to_string(n);
  r.serial_number = 0x40012340u + static_cast<std::uint32_t>(n);
  r.region = "JP";
  r.title = "RF module update 日本";
  r.version = "2.01";
  r.image_sha256 = std::string(64, 'a');
  r.first_block = 0;
  r.end_block = 33;
  r.outcome = "succeeded";
  r.code = 0;
  r.warnings = R"(["slow answer"])";
  r.blocks_sent = 33;
  r.blocks_verified = 33;
  r.steps = 70;
  r.step_total = 70;
  r.duration_ms = 61234 + n;
  return r;
}

}  // namespace vlx::test
