// One invocation of vlx880gw-update after its arguments were parsed: the control file, the
// resources, then either the check (--check) or one update run through the update controller,
// and the report; or, by the options, the batch, the listing of units or the history.
#pragma once

#include "cli/cli_options.h"
#include "cli/command_environment.h"

namespace vlx::cli {

// Returns the process's exit status (exit_status.h).
int RunCommand(const CliOptions& options, CommandEnvironment& env);

}  // namespace vlx::cli
