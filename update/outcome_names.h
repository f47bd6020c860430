// The machine names of a run's outcomes ("succeeded", "no_unit", ...), as every report spells
// them: the command-line updater's --json report, the browser page's and the update history.
#pragma once

#include <string_view>

#include "update/update_controller.h"

namespace vlx {

std::string_view OutcomeName(RunOutcome outcome);

}  // namespace vlx
