// A run's findings as the reports write them: one JSON object per finding (kind, request, block,
// status, text; block and status null where they do not apply) and, when the run reported
// success in spite of them, a last one of kind "may_run_old_firmware". Shared by the --json
// report, the batch's and the update history.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "update/run_findings.h"

namespace vlx {

nlohmann::json WarningsJson(const std::vector<RunFinding>& findings, bool succeeded);

}  // namespace vlx
