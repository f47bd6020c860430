// The --json report: one object with everything a script needs about how the run ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "history/warnings_json.h"
#include "update/update_controller.h"

namespace vlx::cli {

struct JsonReportInput {
  std::string_view outcome;           // OutcomeName(), or "bad_control_file"
  int exit_status = 0;
  const RunReport* run = nullptr;     // null when no update run was made
  std::u16string expected_region;     // the control file's region
  std::int32_t step_total = 0;
  std::u16string message;             // the last text the operator was shown
  std::vector<ShownBox> boxes;
};

// Fields: outcome, exit_status, code (the sequence result; null unless the worker ran),
// message, port (the search's port number; null before a unit was found and for a device
// named with --port), device (null before a unit was found), region (the unit's; null unless
// its serial number was read), expected_region, blocks_sent, blocks_verified, steps,
// step_total, duration_ms, messages (each box: type "information" / "warning" / ..., text),
// port_error (null, or what failed on which device and why, with the system's errno and
// message), candidates (each port tried: device, opened, and the reason when it did not),
// warnings (WarningsJson of the run's findings; empty when no run was made).
nlohmann::json MakeJsonReport(const JsonReportInput& input);

// One line of JSON. Text that is not valid UTF-8 is replaced, never thrown over.
std::string JsonLine(const nlohmann::json& report);

// "information", "warning", "error", "question" or "none", from a box type's icon.
std::string_view BoxKind(std::uint32_t type);

}  // namespace vlx::cli
