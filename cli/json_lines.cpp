#include "cli/json_lines.h"
#include "cli/native_platform.h"

namespace vlx::cli {

nlohmann::json UnitJson(const JsonReportInput& report, std::size_t unit) {
  nlohmann::json object = MakeJsonReport(report);
  object["type"] = "unit";
  object["unit"] = unit;
  return object;
}

nlohmann::json SummaryJson(const BatchSummary& summary) {
  return {{"type", "summary"},
          {"outcome", summary.outcome},
          {"exit_status", summary.exit_status},
          {"units", summary.units},
          {"succeeded", summary.succeeded},
          {"failed", summary.failed},
          {"skipped", summary.skipped},
          {"duration_ms", summary.duration_ms},
          {"expected_region", native::Utf16ToUtf8(summary.expected_region)},
          {"message", summary.message.empty() ? nlohmann::json() : nlohmann::json(native::Utf16ToUtf8(summary.message))}};
}

}  // namespace vlx::cli
