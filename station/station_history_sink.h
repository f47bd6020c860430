// Every run of the station, kept in the update history: one record per unit run, marked as the
// station's, appended from the unit's worker. A record that cannot be kept never stops an
// update: the recorder's sentence is kept for the window to show.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "history/history_record.h"
#include "history/history_recorder.h"
#include "update/station_engine.h"

namespace vlx {

class StationHistorySink final : public StationRunSink {
 public:
  // `input` describes the session's folder (control file, image hash, step total; its
  // usb_serial is each run's own). `now_utc_ms` gives milliseconds since 1970 (UTC) for the
  // record's time. `origin.station` is set here whatever it says.
  StationHistorySink(HistoryRecorder& recorder, HistoryRunInput input, HistoryOrigin origin,
                     std::function<std::int64_t()> now_utc_ms);

  void RunEnded(const StationRun& run) override;

  // The id the store gave the last record of `device`'s runs (for its report); none when that
  // record was not kept.
  std::optional<std::int64_t> LastRecordId(const std::string& device) const;
  // The record kept under `id` in this session (for its report); none for another id.
  std::optional<HistoryRecord> Record(std::int64_t id) const;
  // What the recorder said of the last record it could not keep cleanly, once; empty when
  // there is nothing new to say.
  std::string TakeProblem();

 private:
  HistoryRecorder& recorder_;
  const HistoryRunInput input_;
  HistoryOrigin origin_;
  std::function<std::int64_t()> now_utc_ms_;

  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::int64_t>> last_ids_;
  std::map<std::int64_t, HistoryRecord> records_;
  std::string problem_;
};

}  // namespace vlx
