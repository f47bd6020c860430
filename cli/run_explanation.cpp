#include "cli/run_explanation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "update/code_explanations.h"
#include "cli/console.h"
#include "cli/port_fault_text.h"
#include "cli/native_platform.h"

namespace vlx::cli {
namespace {

constexpr char kPrefix[] = "vlx880gw-update: ";

bool ShowsCandidates(RunOutcome outcome) {
  return outcome == RunOutcome::kNoUnit || outcome == RunOutcome::kSeveralUnits ||
         outcome == RunOutcome::kOpenFailed;
}

std::vector<native::PortHolder> HoldersOf(const PortResult& open, const std::string& device,
                                         const ExplanationSources& sources) {
  if (open.failure() != PortFailure::kBusy || device.empty() || !sources.holders) return {};
  return sources.holders(device);
}

void WriteOpenFailure(std::ostream& err, const PortFault& fault, const ExplanationSources& sources) {
  err << kPrefix << PortFaultMessage(fault, sources.messages) << '\n';
  const std::string device = fault.device.empty() ? std::string() : Console::TerminalText(fault.device) + ": ";
  err << kPrefix << device << Console::TerminalText(sources.messages.LoadResString(OpenRemedy(fault.result)))
      << '\n';
  const std::string holders = HoldersText(HoldersOf(fault.result, fault.device, sources));
  if (!holders.empty()) err << kPrefix << device << holders << '\n';
}

void AddOpenFailure(nlohmann::json& entry, const PortResult& open, const std::string& device,
                    const ExplanationSources& sources) {
  entry["remedy"] = native::Utf16ToUtf8(sources.messages.LoadResString(OpenRemedy(open)));
  entry["held_by"] = HoldersJson(HoldersOf(open, device, sources));
}

bool UpdateFailed(const RunReport& report) {
  return report.outcome == RunOutcome::kUpdateFailed && report.sequence_result < 0;
}

}  // namespace

void WriteRunExplanation(std::ostream& err, const RunReport& report, const ExplanationSources& sources,
                         std::string_view unit) {
  std::vector<PortFault> shown;
  if (ShowsCandidates(report.outcome)) {
    for (const PortTrial& trial : report.candidates) {
      if (trial.open.ok()) continue;
      shown.push_back({PortOperation::kOpen, trial.open, trial.port.device});
      WriteOpenFailure(err, shown.back(), sources);
    }
  }
  if (report.port_fault) {
    const PortFault& fault = *report.port_fault;
    const bool already_shown = std::any_of(shown.begin(), shown.end(), [&fault](const PortFault& f) {
      return f.operation == fault.operation && f.device == fault.device &&
             f.result.failure() == fault.result.failure() && f.result.system_error() == fault.result.system_error();
    });
    if (fault.operation == PortOperation::kOpen) {
      if (!already_shown) WriteOpenFailure(err, fault, sources);
    } else {
      err << kPrefix << PortFaultMessage(fault, sources.messages) << '\n';
    }
  }
  if (UpdateFailed(report)) {
    const CodeExplanation explanation = ExplainCode(report.sequence_result);
    err << kPrefix << (unit.empty() ? std::string() : Console::TerminalText(unit) + ": ") << "code "
        << report.sequence_result << ": "
        << Console::TerminalText(sources.messages.LoadResString(explanation.meaning)) << ' '
        << Console::TerminalText(sources.messages.LoadResString(explanation.advice)) << '\n';
  }
  err.flush();
}

void AddRunExplanation(nlohmann::json& report, const RunReport& report_of_run, const ExplanationSources& sources) {
  nlohmann::json& candidates = report["candidates"];
  for (std::size_t i = 0; i < report_of_run.candidates.size() && i < candidates.size(); ++i) {
    const PortTrial& trial = report_of_run.candidates[i];
    if (!trial.open.ok()) AddOpenFailure(candidates[i], trial.open, trial.port.device, sources);
  }
  if (report_of_run.port_fault && report_of_run.port_fault->operation == PortOperation::kOpen &&
      report["port_error"].is_object()) {
    AddOpenFailure(report["port_error"], report_of_run.port_fault->result, report_of_run.port_fault->device,
                   sources);
  }
  if (UpdateFailed(report_of_run)) {
    const CodeExplanation explanation = ExplainCode(report_of_run.sequence_result);
    report["code_meaning"] = native::Utf16ToUtf8(sources.messages.LoadResString(explanation.meaning));
    report["code_advice"] = native::Utf16ToUtf8(sources.messages.LoadResString(explanation.advice));
  } else {
    report["code_meaning"] = nullptr;
    report["code_advice"] = nullptr;
  }
}

}  // namespace vlx::cli
