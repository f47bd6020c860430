// The reasons behind a run's outcome and what to do about them, beside the system's own
// texts: for each port that refused to open, the reason, the remedy and who holds a busy
// port; for a failed run's code, what it means and what to try. As lines for standard error
// and as fields of the JSON report.
#pragma once

#include <ostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/open_remedy.h"
#include "update/operator_messages.h"
#include "update/update_controller.h"

namespace vlx::cli {

struct ExplanationSources {
  const OperatorMessages& messages;  // the texts of the remedies and explanations
  const PortHolderLookup& holders;   // may be empty: nobody is looked up
};

// Lines "vlx880gw-update: DEVICE: open failed: REASON", "vlx880gw-update: DEVICE: REMEDY",
// "vlx880gw-update: DEVICE: held by pid N (NAME)" for the candidates of a run that found no
// unit it could use, the port's own failure, and "vlx880gw-update: code N: MEANING ADVICE"
// for a failed update ("vlx880gw-update: UNIT: code N: ..." when `unit` names the unit of a
// batch). A port fault that repeats a candidate's failure is not written twice.
void WriteRunExplanation(std::ostream& err, const RunReport& report, const ExplanationSources& sources,
                         std::string_view unit = {});

// Adds to a report of MakeJsonReport: "remedy" (text) and "held_by" ([{pid, command}]) to
// each candidate that did not open and to "port_error" when an open failed; "code_meaning"
// and "code_advice" (null unless the update ran and failed).
void AddRunExplanation(nlohmann::json& report, const RunReport& report_of_run, const ExplanationSources& sources);

}  // namespace vlx::cli
