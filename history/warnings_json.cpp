#include "history/warnings_json.h"

namespace vlx {

nlohmann::json WarningsJson(const std::vector<RunFinding>& findings, bool succeeded) {
  using nlohmann::json;
  json warnings = json::array();
  for (const RunFinding& f : findings) {
    warnings.push_back({{"kind", FindingKindName(f.kind)},
                        {"request", f.request.empty() ? json() : json(f.request)},
                        {"block", f.block >= 0 ? json(f.block) : json()},
                        {"status", f.kind == FindingKind::kInnerRefusal ? json(f.status) : json()},
                        {"text", FindingText(f)}});
  }
  if (succeeded && !findings.empty()) {
    warnings.push_back({{"kind", "may_run_old_firmware"},
                        {"request", json()},
                        {"block", json()},
                        {"status", json()},
                        {"text", kMayRunOldFirmware}});
  }
  return warnings;
}

}  // namespace vlx
