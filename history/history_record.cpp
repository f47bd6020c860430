#include "history/history_record.h"

#include <chrono>
#include <cstdio>

#include "history/utf8_text.h"
#include "history/warnings_json.h"
#include "update/control_file.h"
#include "update/outcome_names.h"

namespace vlx {

HistoryRecord MakeHistoryRecord(const RunReport& report, const HistoryRunInput& input,
                                const HistoryOrigin& origin, std::string time_utc) {
  HistoryRecord r;
  r.time_utc = std::move(time_utc);
  r.host = origin.host;
  r.user = origin.user;
  r.program = origin.program;
  r.program_version = origin.program_version;
  r.station = origin.station;
  r.device = report.unit_port.device;
  r.usb_serial = input.usb_serial;
  r.serial_number = report.unit_serial_number;
  r.region = Utf8(report.unit_region);
  if (input.control != nullptr) {
    r.title = Utf8(ControlFileTitle(input.control->title, input.title_suffix));
    r.version = Utf8(input.control->version);
    r.first_block = input.control->first_block;
    r.end_block = input.control->end_block;
  }
  r.image_sha256 = input.image_sha256;
  const bool succeeded = report.outcome == RunOutcome::kSucceeded;
  r.outcome = std::string(OutcomeName(report.outcome));
  if (succeeded || report.outcome == RunOutcome::kUpdateFailed) r.code = report.sequence_result;
  r.warnings = WarningsJson(report.findings, succeeded).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.blocks_sent = report.blocks_sent;
  r.blocks_verified = report.blocks_verified;
  r.steps = report.steps;
  r.step_total = input.step_total;
  r.duration_ms = report.duration_ms;
  return r;
}

std::string HistoryTimeText(std::int64_t unix_ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(unix_ms)};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> time{t - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

}  // namespace vlx
