#include "cli/exit_status.h"

#include <array>
#include <iomanip>
#include <sstream>

namespace vlx::cli {
namespace {

struct StatusText {
  ExitStatus status;
  const char* meaning;
};

constexpr std::array<StatusText, 15> kMeanings{{
    {ExitStatus::kSuccess, "update succeeded (or --check found the files usable)"},
    {ExitStatus::kUpdateFailed, "update failed: the unit refused or did not answer (code in the report)"},
    {ExitStatus::kUsage, "usage error, or the report or the trace could not be written"},
    {ExitStatus::kBadControlFile, "control file UpDateMng.txt cannot be read"},
    {ExitStatus::kBadBlockRange, "block range of the control file lies outside blocks 0 to 32"},
    {ExitStatus::kNoUnit, "no base unit found"},
    {ExitStatus::kSeveralUnits, "several base units found"},
    {ExitStatus::kOpenFailed, "the unit's port cannot be opened"},
    {ExitStatus::kNoSerialNumber, "the unit's serial number could not be read"},
    {ExitStatus::kWrongRegion, "the unit was made for another region"},
    {ExitStatus::kImageNotLoaded, "firmware image missing, unreadable or too short"},
    {ExitStatus::kNoSuchRegion, "--check: the control file's region is none a unit can have (US, EU, JP)"},
    {ExitStatus::kImageTooShort, "--check: the firmware image is too short for the control file's range"},
    {ExitStatus::kSomeFailed, "some units failed or were skipped (--all, several --port; each unit's result\n"
                              "      in the report)"},
    {ExitStatus::kRecordsWait, "--history-send: records still wait for the factory database (why, on standard\n"
                               "      error)"},
}};

}  // namespace

ExitStatus ExitStatusFor(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kSucceeded: return ExitStatus::kSuccess;
    case RunOutcome::kUpdateFailed: return ExitStatus::kUpdateFailed;
    case RunOutcome::kBadBlockRange: return ExitStatus::kBadBlockRange;
    case RunOutcome::kNoUnit: return ExitStatus::kNoUnit;
    case RunOutcome::kSeveralUnits: return ExitStatus::kSeveralUnits;
    case RunOutcome::kOpenFailed: return ExitStatus::kOpenFailed;
    case RunOutcome::kNoSerialNumber: return ExitStatus::kNoSerialNumber;
    case RunOutcome::kWrongRegion: return ExitStatus::kWrongRegion;
    case RunOutcome::kImageNotLoaded: return ExitStatus::kImageNotLoaded;
    case RunOutcome::kNotRun: break;
  }
  return ExitStatus::kUsage;
}

std::string ExitStatusTable() {
  std::ostringstream out;
  for (const StatusText& entry : kMeanings) {
    out << "  " << std::setw(2) << ToInt(entry.status) << "  " << entry.meaning << '\n';
  }
  return out.str();
}

}  // namespace vlx::cli
