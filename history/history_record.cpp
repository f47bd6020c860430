#include "history/history_record.h"

#include <chrono>
#include <cstdio>

#include "history/warnings_json.h"
#include "update/outcome_names.h"

namespace vlx {
namespace {

// The program's UTF-16 text as the store keeps it. An unpaired surrogate (a file name that was
// not valid text) becomes U+FFFD: the record names it, it never opens it again.
std::string Utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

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
    std::u16string_view title = input.control->title;
    if (!input.caption_suffix.empty() && title.ends_with(input.caption_suffix)) {
      title.remove_suffix(input.caption_suffix.size());
    }
    r.title = Utf8(title);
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
