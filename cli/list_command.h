// --list and --identify: the units that the search finds, without an update. --list test-opens
// each candidate as the search does and sends nothing; --identify also asks each unit that
// opens for its serial number (that one exchange only) and says whether its region fits the
// control file of the update folder.
#pragma once

#include "cli/cli_options.h"
#include "cli/command_environment.h"

namespace vlx::cli {

// Prints the list on standard output (one object with --json) and returns the exit status:
//   --list:      0 when a candidate was found, kNoUnit when none.
//   --identify:  kNoUnit (none found), else kWrongRegion when a unit of another region was
//                found, else kOpenFailed when a candidate could not be opened, else
//                kNoSerialNumber when one gave no serial number, else 0; kBadControlFile
//                when the control file cannot be read (the region to compare with).
int RunListCommand(const CliOptions& options, CommandEnvironment& env);

}  // namespace vlx::cli
