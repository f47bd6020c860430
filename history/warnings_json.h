// A run's findings as the reports write them: one JSON object per finding (kind, request, block,
// status, text; block and status null where they do not apply) and, when the run reported
// success in spite of them, a last one of kind "may_run_old_firmware". Shared by the --json
// report, the batch's and the update history.
#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/run_findings.h"

namespace vlx {

nlohmann::json WarningsJson(const std::vector<RunFinding>& findings, bool succeeded);

// A record's stored warnings read back: the findings in their order, and whether the closing
// "may run old firmware" warning is among them. A store is outside input: text that is not
// such an array (a hand-edited file, another program's row), nested deeper than the program
// writes, or holding a kind no release writes, is no warnings of ours (readable false); the
// caller shows it as the text it is.
struct StoredWarnings {
  bool readable = false;
  std::vector<RunFinding> findings;
  bool may_run_old_firmware = false;
};
StoredWarnings ReadWarningsJson(std::string_view text);

}  // namespace vlx
