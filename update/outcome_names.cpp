#include "update/outcome_names.h"

#include "update/string_ids.h"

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

std::optional<RunOutcome> OutcomeFromName(std::string_view name) {
  for (const RunOutcome outcome :
       {RunOutcome::kNotRun, RunOutcome::kSucceeded, RunOutcome::kBadBlockRange, RunOutcome::kNoUnit,
        RunOutcome::kSeveralUnits, RunOutcome::kOpenFailed, RunOutcome::kNoSerialNumber, RunOutcome::kWrongRegion,
        RunOutcome::kImageNotLoaded, RunOutcome::kUpdateFailed}) {
    if (OutcomeName(outcome) == name) return outcome;
  }
  return std::nullopt;
}

std::uint32_t OutcomeTextId(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kNotRun: return kStrOutcomeNotRun;
    case RunOutcome::kSucceeded: return kStrOutcomeSucceeded;
    case RunOutcome::kBadBlockRange: return kStrOutcomeBadBlockRange;
    case RunOutcome::kNoUnit: return kStrOutcomeNoUnit;
    case RunOutcome::kSeveralUnits: return kStrOutcomeSeveralUnits;
    case RunOutcome::kOpenFailed: return kStrOutcomeOpenFailed;
    case RunOutcome::kNoSerialNumber: return kStrOutcomeNoSerialNumber;
    case RunOutcome::kWrongRegion: return kStrOutcomeWrongRegion;
    case RunOutcome::kImageNotLoaded: return kStrOutcomeImageNotLoaded;
    case RunOutcome::kUpdateFailed: return kStrOutcomeUpdateFailed;
  }
  return kStrOutcomeNotRun;
}

}  // namespace vlx
