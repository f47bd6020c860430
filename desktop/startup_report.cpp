#include "desktop/startup_report.h"

#include <optional>
#include <vector>

#include "resources/dialog_template_parser.h"
#include "resources/resource_reader.h"
#include "link/safe_text.h"
#include "update/run_findings.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr char16_t kLinePrefix[] = u"VLX880GW_Ostrevin: ";

}  // namespace

std::string MainDialogProblem(const ResourceModule& module, std::uint32_t template_id,
                              const std::string& window_problem) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      module.FindRawResource(kResourceTypeDialog, static_cast<std::uint16_t>(template_id));
  if (!bytes) return "it has no main dialog (dialog template " + std::to_string(template_id) + ")";
  std::string problem = DialogTemplateProblem(*bytes);
  if (problem.empty()) problem = window_problem.empty() ? "the window could not be made from it" : window_problem;
  return "its main dialog (dialog template " + std::to_string(template_id) + ") cannot be used: " + problem;
}

std::u16string OversizedLibraryText(std::u16string_view library_path, std::uint64_t file_size,
                                    const OperatorMessages& messages) {
  // As the command-line updater says it: "PATH (SIZE > LIMIT): TEXT".
  const std::string sizes = " (" + std::to_string(file_size) + " > " + std::to_string(kMaxResourceLibrarySize) + "): ";
  return SafeText(kLinePrefix + std::u16string(library_path) + std::u16string(sizes.begin(), sizes.end()) +
                      messages.LoadResString(kStrLibraryTooLarge) + u'\n',
                  true);
}

std::u16string RunFindingsText(const RunReport& report, const OperatorMessages& messages) {
  const std::u16string head = kLinePrefix + messages.LoadResString(kStrWarning) + u": ";
  std::u16string text;
  for (const RunFinding& finding : report.findings) text += head + FindingMessage(finding, messages) + u'\n';
  if (report.outcome == RunOutcome::kSucceeded && !report.findings.empty()) {
    text += head + messages.LoadResString(kStrMayRunOldFirmware) + u'\n';
  }
  return SafeText(text, true);
}

std::u16string SessionEndText(SessionEndEvent event, const OperatorMessages& messages) {
  std::uint32_t id = kStrSessionWait;
  switch (event) {
    case SessionEndEvent::kAskedToWait: id = kStrSessionWait; break;
    case SessionEndEvent::kEndingDuringRun: id = kStrSessionEndDuringRun; break;
    case SessionEndEvent::kWorkFinished: id = kStrSessionWorkFinished; break;
  }
  return SafeText(kLinePrefix + messages.LoadResString(id) + u'\n', true);
}

std::u16string StopNoticeText(const OperatorMessages& messages) {
  return SafeText(kLinePrefix + messages.LoadResString(kStrStopNotice) + u'\n', true);
}

}  // namespace vlx
