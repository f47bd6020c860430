#include "station/station_history_sink.h"

#include <utility>

namespace vlx {

StationHistorySink::StationHistorySink(HistoryRecorder& recorder, HistoryRunInput input, HistoryOrigin origin,
                                       std::function<std::int64_t()> now_utc_ms)
    : recorder_(recorder), input_(std::move(input)), origin_(std::move(origin)), now_utc_ms_(std::move(now_utc_ms)) {
  origin_.station = true;
}

void StationHistorySink::RunEnded(const StationRun& run) {
  HistoryRunInput input = input_;
  input.usb_serial = run.usb_serial;
  const HistoryRecord record = MakeHistoryRecord(run.report.run, input, origin_, HistoryTimeText(now_utc_ms_()));
  const HistoryAppendResult appended = recorder_.Append(record);
  std::lock_guard lock(mutex_);
  last_ids_[run.device] = appended.stored ? std::optional<std::int64_t>(appended.id) : std::nullopt;
  if (appended.stored) {
    HistoryRecord kept = record;
    kept.id = appended.id;
    records_[appended.id] = std::move(kept);
  }
  if (!appended.problem.empty()) problem_ = appended.problem;
}

std::optional<std::int64_t> StationHistorySink::LastRecordId(const std::string& device) const {
  std::lock_guard lock(mutex_);
  const auto it = last_ids_.find(device);
  return it != last_ids_.end() ? it->second : std::nullopt;
}

std::optional<HistoryRecord> StationHistorySink::Record(std::int64_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(id);
  return it != records_.end() ? std::optional<HistoryRecord>(it->second) : std::nullopt;
}

std::string StationHistorySink::TakeProblem() {
  std::lock_guard lock(mutex_);
  return std::exchange(problem_, std::string());
}

}  // namespace vlx
