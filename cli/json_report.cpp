#include "cli/json_report.h"

#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
#include "update/message_box_types.h"

namespace vlx::cli {

std::string_view BoxKind(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONINFORMATION: return "information";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    default: return "none";
  }
}

nlohmann::json MakeJsonReport(const JsonReportInput& input) {
  using nlohmann::json;
  const auto text = [](std::u16string_view t) { return native::Utf16ToUtf8(t); };
  const RunReport* run = input.run;
  const bool worker_ran =
      run != nullptr && (run->outcome == RunOutcome::kSucceeded || run->outcome == RunOutcome::kUpdateFailed);

  json messages = json::array();
  for (const ShownBox& box : input.boxes) {
    messages.push_back({{"type", BoxKind(box.type)}, {"text", text(box.text)}});
  }
  json report;
  report["outcome"] = input.outcome;
  report["exit_status"] = input.exit_status;
  report["code"] = worker_ran ? json(run->sequence_result) : json();
  report["message"] = text(input.message);
  const bool found = run != nullptr && !(run->unit_port == PortCandidate{});
  report["port"] = found && run->unit_port.number ? json(*run->unit_port.number) : json();
  report["device"] = found && !run->unit_port.device.empty() ? json(run->unit_port.device) : json();
  report["region"] = run != nullptr && !run->unit_region.empty() ? json(text(run->unit_region)) : json();
  report["expected_region"] = text(input.expected_region);
  report["blocks_sent"] = run != nullptr ? run->blocks_sent : 0;
  report["blocks_verified"] = run != nullptr ? run->blocks_verified : 0;
  report["steps"] = run != nullptr ? run->steps : 0;
  report["step_total"] = input.step_total;
  report["duration_ms"] = run != nullptr ? run->duration_ms : 0;
  report["messages"] = std::move(messages);
  report["port_error"] = run != nullptr && run->port_fault ? PortFaultJson(*run->port_fault) : json();
  json candidates = json::array();
  if (run != nullptr) {
    for (const PortTrial& trial : run->candidates) {
      json entry = {{"device", trial.port.device}, {"opened", trial.open.ok()}};
      if (!trial.open.ok()) entry["error"] = PortFaultJson({PortOperation::kOpen, trial.open, trial.port.device});
      candidates.push_back(std::move(entry));
    }
  }
  report["candidates"] = std::move(candidates);
  report["warnings"] = run != nullptr ? WarningsJson(run->findings, run->outcome == RunOutcome::kSucceeded)
                                      : nlohmann::json::array();
  return report;
}

std::string JsonLine(const nlohmann::json& report) {
  return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vlx::cli
