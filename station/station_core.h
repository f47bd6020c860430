// The production station without its window: the update folder checked as the single-unit
// dialog checks it, the image read once through the same hashing read as the other programs
// (so every record carries the whole file's SHA-256), the engine, the history record of every
// run, the rows to draw and what changed in them, the counts, the report of a row, and the
// problems the operator must see. Platform-free: what the system does (ports, files, clocks,
// the hash) is handed in from the top, and each window layer is a thin shell that draws what
// this says and passes the operator's commands on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_record.h"
#include "history/history_setup.h"
#include "link/clock.h"
#include "link/port_library.h"
#include "station/station_history_sink.h"
#include "station/station_rows.h"
#include "update/hashing_program_files.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/station_engine.h"
#include "update/station_folder.h"

namespace vlx {

// What the system gives the station; everything must outlive it.
struct StationServices {
  PortLibrary& ports;
  Clock& clock;  // the engine's; its milliseconds also time the frames
  ProgramFiles& files;
  OperatorMessages& messages;  // texts, and the boxes of a folder that cannot be used
  Sha256Function sha256 = nullptr;  // the image's hash; null: the records carry none
  std::function<std::int64_t()> now_utc_ms;  // milliseconds since 1970 (UTC) for the records
};

struct StationOptions {
  std::u16string folder;
  // Devices the operator named: their rows come first, in the order named.
  std::vector<std::string> named_ports;
  bool automatic = true;
  HistoryOrigin origin;  // who makes the runs (`station` is set here)
};

// What the window shows beside the rows, as it changes.
struct StationNews {
  std::optional<std::u16string> notice;        // the line under the rows: new text ("" hides it)
  std::optional<std::u16string> factory_line;  // the line at the top: new text ("" hides it)
  std::vector<std::u16string> log;             // sentences for the session's log
};

class StationCore {
 public:
  // How often the records waiting for the factory database are counted.
  static constexpr std::int64_t kBacklogMs = 1000;

  // The station on `options.folder`; none when the folder cannot be used (a box said why).
  // `history` receives every run and must outlive the station.
  static std::unique_ptr<StationCore> Open(const StationServices& services, HistorySetup& history,
                                           const StationOptions& options);
  ~StationCore();  // waits for every unit's run
  StationCore(const StationCore&) = delete;
  StationCore& operator=(const StationCore&) = delete;

  StationEngine& engine() { return *engine_; }
  const UpdateDescriptor& descriptor() const { return folder_.descriptor; }
  // The SHA-256 of the whole image file, as every record of the session carries it.
  const std::optional<std::string>& image_sha256() const { return image_sha256_; }
  // The line that names the folder's firmware (title, version, region).
  std::u16string HeaderText() const;

  // The rows as the engine has them now, and which to draw (see StationRows).
  StationFrame NextFrame();
  const StationRows& rows() const { return rows_; }
  std::u16string CountsText() const;
  // True when some unit is being identified or updated (as of the last frame).
  bool busy() const { return busy_; }

  // What changed beside the rows since the last call: problems of the history and the records
  // that wait for the factory database (counted at most every kBacklogMs).
  StationNews Poll();

  // The id of the record of `device`'s last run in this session, for its report; none when it
  // was not kept. The record itself, by that id.
  std::optional<std::int64_t> LastRecordId(const std::string& device) const { return sink_->LastRecordId(device); }
  std::optional<HistoryRecord> Record(std::int64_t id) const { return sink_->Record(id); }
  // The name a report of `record` is offered under: "VLX880GW-40012345.pdf".
  static std::string SuggestedReportName(const HistoryRecord& record);

  // What to say when the program is asked to stop: that the runs under way end first, only
  // while one is; empty otherwise (the station then simply ends).
  std::u16string StopNotice();

  // Waits for every run under way to end.
  void WaitIdle() { engine_->WaitIdle(); }

 private:
  StationCore(const StationServices& services, HistorySetup& history, const StationOptions& options,
              StationFolder folder, std::optional<std::string> image_sha256);

  const StationServices services_;
  HistorySetup& history_;
  StationFolder folder_;
  std::optional<std::string> image_sha256_;
  std::u16string caption_suffix_;  // the control file's title was read with it; the input views it
  HistoryRunInput run_input_;
  std::unique_ptr<StationHistorySink> sink_;
  std::unique_ptr<StationEngine> engine_;
  StationRows rows_;
  bool busy_ = false;

  std::vector<std::u16string> notices_;  // what the line under the rows says, newest last
  bool notice_changed_ = false;
  std::int64_t backlog_counted_ms_ = 0;
  bool backlog_counted_ = false;
  std::u16string factory_line_;
};

}  // namespace vlx
