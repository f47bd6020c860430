// Exit statuses of vlx880gw-update: one for each way a run can end, so that a script can
// tell them apart without reading the text.
#pragma once

#include <string>
#include <string_view>

#include "update/outcome_names.h"
#include "update/update_controller.h"

namespace vlx::cli {

enum class ExitStatus : int {
  kSuccess = 0,
  kUpdateFailed = 1,      // the sequence ran and ended with a negative code
  kUsage = 2,             // bad arguments, or the report or the trace could not be written
  kBadControlFile = 3,    // UpDateMng.txt missing or unreadable
  kBadBlockRange = 4,     // the control file's range lies outside blocks 0..32
  kNoUnit = 5,
  kSeveralUnits = 6,
  kOpenFailed = 7,        // the unit's port could not be opened for identification
  kNoSerialNumber = 8,
  kWrongRegion = 9,
  kImageNotLoaded = 10,   // image missing, unreadable, or shorter than 32 blocks / the range
  // --check only: what no run could get past, told apart from unreadable files.
  kNoSuchRegion = 11,     // the control file names a region that no unit reports
  kImageTooShort = 12,    // the image was read but cannot serve the 32 sums and the range
  kSomeFailed = 13,       // a batch (--all, several --port): not every unit succeeded
  kRecordsWait = 14,      // --history-send: records still wait for the factory database
};

// How an update run's outcome ends the process. kNotRun (no run at all) counts as a usage
// error: the command was never carried out.
ExitStatus ExitStatusFor(RunOutcome outcome);

// The table of statuses, one "  N  meaning" line each, for --help and the README.
std::string ExitStatusTable();

// Machine names of the two --check outcomes that no run outcome stands for.
inline constexpr std::string_view kNoSuchRegionOutcome = "no_such_region";
inline constexpr std::string_view kImageTooShortOutcome = "image_too_short";

constexpr int ToInt(ExitStatus status) { return static_cast<int>(status); }

}  // namespace vlx::cli
