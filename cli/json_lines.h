// The --json output of a batch as JSON Lines: one object per unit as it finishes ("type":
// "unit"), then one summary object ("type": "summary"). A unit's object carries the fields of
// the single run's report (json_report.h, run_explanation.h, traceability.h), as that unit's
// own run would have reported them, with the same types, plus the unit's place in the batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/json_report.h"

namespace vlx::cli {

// Fields of MakeJsonReport, plus: type "unit", unit (0-based, in the order the units were
// found or named). The caller adds the explanation and traceability fields as a single run does.
nlohmann::json UnitJson(const JsonReportInput& report, std::size_t unit);

struct BatchSummary {
  std::string_view outcome;  // "all_succeeded", "some_failed", or why no unit ran ("no_unit"...)
  int exit_status = 0;
  std::size_t units = 0;
  std::size_t succeeded = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;   // of another region
  std::int64_t duration_ms = 0;
  std::u16string expected_region;
  std::u16string message;    // the last text shown by the batch itself (empty: none)
};

// type "summary", outcome, exit_status, units, succeeded, failed, skipped, duration_ms,
// expected_region, message (null when none).
nlohmann::json SummaryJson(const BatchSummary& summary);

}  // namespace vlx::cli
