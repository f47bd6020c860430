#include "update/unit_verdict.h"

#include "update/string_ids.h"

namespace vlx {

UnitVerdict VerdictOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kNotRun: return UnitVerdict::kNone;
    case RunOutcome::kSucceeded: return UnitVerdict::kSucceeded;
    case RunOutcome::kWrongRegion: return UnitVerdict::kSkipped;
    default: return UnitVerdict::kFailed;
  }
}

std::uint32_t OutcomeMessageId(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kSucceeded: return kStrSuccess;
    case RunOutcome::kBadBlockRange: return kStrBadControlFile;
    case RunOutcome::kNoUnit: return kStrNoUnit;
    case RunOutcome::kSeveralUnits: return kStrSeveralUnits;
    case RunOutcome::kOpenFailed: return kStrOpenError;
    case RunOutcome::kNoSerialNumber: return kStrNoSerialNumber;
    case RunOutcome::kWrongRegion: return kStrWrongRegion;
    case RunOutcome::kNotRun:
    case RunOutcome::kImageNotLoaded:
    case RunOutcome::kUpdateFailed: break;
  }
  return 0;
}

}  // namespace vlx
