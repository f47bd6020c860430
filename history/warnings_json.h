// A run's findings as the reports write them: one JSON object per finding (kind, request, block,
// status, text; block and status null where they do not apply) and, when the run reported
// success in spite of them, a last one of kind "may_run_old_firmware". Shared by the --json
// report, the batch's and the update history.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/run_findings.h"

namespace vlx {

nlohmann::json WarningsJson(const std::vector<RunFinding>& findings, bool succeeded);

// The programs write warnings two levels deep (an array of flat objects); a stored text nested
// deeper than this was not written by them, and writing it back out would recurse once per level.
inline constexpr std::size_t kWarningsDepthLimit = 8;

// A stored warnings text read back as JSON: nothing when it is no JSON, or nested deeper than
// kWarningsDepthLimit (the parse stops there, whatever the text's length).
std::optional<nlohmann::json> ReadWarningsJson(std::string_view text);

}  // namespace vlx
