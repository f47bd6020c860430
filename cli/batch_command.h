// vlx880gw-update with several units at once (--all, or --port given more than once): the
// control file and the image are read and checked once, then every unit is identified and
// updated on its own worker and port while this thread shows one progress line per unit. Each
// unit ends with one result line (a JSON object with --json), the summary comes last.
//
// Exit status: 0 when every unit succeeded, kSomeFailed when any unit failed or was skipped;
// what ends the batch before any unit is tried keeps the single run's status (control file,
// block range, image, no unit found).
#pragma once

#include "cli/cli_options.h"
#include "cli/command_environment.h"

namespace vlx::cli {

int RunBatchCommand(const CliOptions& options, CommandEnvironment& env);

}  // namespace vlx::cli
