// The machine names of a run's outcomes ("succeeded", "no_unit", ...), as every report spells
// them: the command-line updater's --json report, the browser page's and the update history.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "update/update_controller.h"

namespace vlx {

std::string_view OutcomeName(RunOutcome outcome);

// The outcome that `name` stands for; nothing for a name that no release writes.
std::optional<RunOutcome> OutcomeFromName(std::string_view name);

// The string that names `outcome` for a person (kStrOutcomeSucceeded...).
std::uint32_t OutcomeTextId(RunOutcome outcome);

}  // namespace vlx
