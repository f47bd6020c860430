#include "update/outcome_names.h"

namespace vlx {

std::string_view OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kNotRun: return "not_run";
    case RunOutcome::kSucceeded: return "succeeded";
    case RunOutcome::kBadBlockRange: return "bad_block_range";
    case RunOutcome::kNoUnit: return "no_unit";
    case RunOutcome::kSeveralUnits: return "several_units";
    case RunOutcome::kOpenFailed: return "open_failed";
    case RunOutcome::kNoSerialNumber: return "no_serial_number";
    case RunOutcome::kWrongRegion: return "wrong_region";
    case RunOutcome::kImageNotLoaded: return "image_not_loaded";
    case RunOutcome::kUpdateFailed: return "update_failed";
  }
  return "not_run";
}

}  // namespace vlx
