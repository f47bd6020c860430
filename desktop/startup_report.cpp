#include "desktop/startup_report.h"

#include <optional>
#include <vector>

#include "app/dialog_template_parser.h"
#include "app/resource_reader.h"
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

void WriteOversizedLibrary(std::ostream& err, const std::string& library_path, std::uint64_t file_size) {
  err << "VLX880GW_Ostrevin: " << library_path << ": " << file_size
      << " bytes is too large for a resource library (at most " << kMaxResourceLibrarySize
      << "); the built-in resources are used\n";
}

void WriteRunFindings(std::ostream& err, const RunReport& report) {
  for (const RunFinding& finding : report.findings) {
    err << "VLX880GW_Ostrevin: warning: " << FindingText(finding) << '\n';
  }
  if (report.outcome == RunOutcome::kSucceeded && !report.findings.empty()) {
    err << "VLX880GW_Ostrevin: warning: " << kMayRunOldFirmware << '\n';
  }
  err.flush();
}

}  // namespace vlx
