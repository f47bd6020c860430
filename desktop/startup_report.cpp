#include "desktop/startup_report.h"

#include <optional>
#include <vector>

#include "resources/dialog_template_parser.h"
#include "resources/resource_reader.h"
#include "update/run_findings.h"

namespace vlx {

std::string MainDialogProblem(const ResourceModule& module, std::uint32_t template_id,
                              const std::string& window_problem) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      module.FindRawResource(kResourceTypeDialog, static_cast<std::uint16_t>(template_id));
  if (!bytes) return "it has no main dialog (dialog template " + std::to_string(template_id) + ")";
  std::string problem = DialogTemplateProblem(*bytes);
  if (problem.empty()) problem = window_problem.empty() ? "the window could not be made from it" : window_problem;
  return "its main dialog (dialog template " + std::to_string(template_id) + ") cannot be used: " + problem;
}

std::string OversizedLibraryText(const std::string& library_path, std::uint64_t file_size) {
  return "VLX880GW_Ostrevin: " + library_path + ": " + std::to_string(file_size) +
         " bytes is too large for a resource library (at most " + std::to_string(kMaxResourceLibrarySize) +
         "); the built-in resources are used\n";
}

std::string RunFindingsText(const RunReport& report) {
  std::string text;
  for (const RunFinding& finding : report.findings) {
    text += "VLX880GW_Ostrevin: warning: " + std::string(FindingText(finding)) + '\n';
  }
  if (report.outcome == RunOutcome::kSucceeded && !report.findings.empty()) {
    text += "VLX880GW_Ostrevin: warning: " + std::string(kMayRunOldFirmware) + '\n';
  }
  return text;
}

std::string SessionEndText(SessionEndEvent event) {
  switch (event) {
    case SessionEndEvent::kAskedToWait:
      return "VLX880GW_Ostrevin: the session is asked to wait: the RF module's firmware is being rewritten, and "
             "ending now could leave the module unable to start.\n";
    case SessionEndEvent::kEndingDuringRun:
      return "VLX880GW_Ostrevin: the session is ending during an update: the program waits for the RF module's "
             "firmware to be written before it closes.\n";
    case SessionEndEvent::kWorkFinished:
      return "VLX880GW_Ostrevin: the update's writing has ended; the program closes with the session.\n";
  }
  return {};
}

}  // namespace vlx
