// The history record the tests start from: every field set, a different value in each numeric
// field (so that two fields swapped in a store, a listing or a report show), text that is not
// plain ASCII, a negative code and warnings that are JSON of some depth. `n` makes records that
// differ in their time, station flag, device, USB serial number, unit serial number and duration.
// A test that is about one field sets that field itself, where the reader sees it. The id and
// uid are left to the store, as a run's record has none before it is kept.
// Header only: the tests of the layers above the history (the command line, the station) use it
// too, without the history tests' support library.
#pragma once

#include <cstdint>
#include <string>

#include "history/history_record.h"

namespace vlx::test {

inline HistoryRecord SampleRecord(int n = 1) {
  const std::string digit = std::to_string(n % 10);
  HistoryRecord r;
  r.time_utc = "2026-12-1" + digit + "T08:00:0" + digit + ".123Z";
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
  r.first_block = 2;
  r.end_block = 33;
  r.outcome = "update_failed";
  r.code = -7;
  r.warnings = R"([{"block":3,"kind":"sum_mismatch"}])";
  r.blocks_sent = 31;
  r.blocks_verified = 30;
  r.steps = 60;
  r.step_total = 70;
  r.duration_ms = 61234 + n;
  return r;
}

}  // namespace vlx::test
