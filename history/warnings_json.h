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

// A record's stored warnings read back as findings, for a person to read them in the language
// of the texts in use: the findings in their order, and whether the closing "may run old
// firmware" warning is among them. A store is outside input: text that ReadWarningsJson does
// not take, that is not an array of the objects WarningsJson writes, or that holds a kind no
// release writes, is no warnings of ours (readable false); the caller shows it as the text it is.
struct StoredFindings {
  bool readable = false;
  std::vector<RunFinding> findings;
  bool may_run_old_firmware = false;
};
StoredFindings ReadStoredFindings(std::string_view text);

}  // namespace vlx
