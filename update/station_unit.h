// What the production station shows of one unit: the row the window draws, copied out of the
// engine so that the window never touches a running unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/code_explanations.h"
#include "update/update_controller.h"

namespace vlx {

enum class StationUnitState : std::uint8_t {
  kWaiting,      // plugged in, not started (automatic start off, or waiting for "Start all")
  kIdentifying,  // serial-number request
  kUpdating,     // the update sequence
  kSucceeded,
  kFailed,       // see code / message_id
  kSkipped,      // of another region: it got nothing but the serial-number request
  kAlreadyDone,  // this unit (by its serial number) was updated earlier in the session
};

struct StationUnitView {
  std::string device;
  std::string usb_serial;
  bool present = true;                          // false once unplugged
  StationUnitState state = StationUnitState::kWaiting;
  std::optional<std::uint32_t> serial_number;   // once the unit told it
  std::u16string region;                        // with the serial number
  std::int32_t steps = 0;
  std::int32_t step_total = 0;
  std::int32_t progress = 0;                    // 0..100
  std::optional<std::int64_t> ms_left;          // while updating, from the step rate so far
  RunOutcome outcome = RunOutcome::kNotRun;     // of the last run that ended
  std::optional<std::int32_t> code;             // the sequence's result, when the update failed
  CodeExplanation explanation;                  // for `code`
  std::uint32_t message_id = 0;                 // a failure without a code: what the dialog says
  std::size_t warnings = 0;                     // of the last run, as its reports count them
  std::uint32_t runs = 0;                       // runs started on this device since it appeared
};

struct StationSnapshot {
  std::vector<StationUnitView> units;  // ordered by device
  bool automatic = false;
  bool busy = false;                   // some unit is identifying or updating
};

// Time still needed for `total` steps when `done` steps took `elapsed_ms`: none until a step
// has been made; 0 once all are done.
std::optional<std::int64_t> EstimateMsLeft(std::int32_t done, std::int32_t total, std::int64_t elapsed_ms);

}  // namespace vlx
