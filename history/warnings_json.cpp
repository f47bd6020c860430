#include "history/warnings_json.h"

#include <cstdint>
#include <string>
#include <utility>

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

StoredWarnings ReadWarningsJson(std::string_view text) {
  using nlohmann::json;
  // The program writes an array of flat objects: anything deeper is cut off while it is read,
  // so that no nesting, however deep, is ever held or walked.
  constexpr int kDepth = 1;
  bool too_deep = false;
  const json::parser_callback_t cut = [&too_deep](int depth, json::parse_event_t event, json&) {
    if (depth > kDepth && (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)) {
      too_deep = true;
      return false;
    }
    return true;
  };
  StoredWarnings stored;
  const json warnings = json::parse(text.begin(), text.end(), cut, false);
  if (too_deep || !warnings.is_array()) return stored;
  for (const json& w : warnings) {
    if (!w.is_object() || !w.contains("kind") || !w["kind"].is_string()) return stored;
    const std::string kind = w["kind"].get<std::string>();
    if (kind == "may_run_old_firmware") {
      stored.may_run_old_firmware = true;
      continue;
    }
    RunFinding finding;
    if (!FindingKindFromName(kind, finding.kind)) return stored;
    if (const auto r = w.find("request"); r != w.end() && r->is_string()) finding.request = r->get<std::string>();
    if (const auto b = w.find("block"); b != w.end() && b->is_number_integer()) {
      const auto block = b->get<std::int64_t>();
      if (block < 0 || block > INT32_MAX) return stored;
      finding.block = static_cast<std::int32_t>(block);
    }
    if (const auto st = w.find("status"); st != w.end() && st->is_number_integer()) {
      const auto status = st->get<std::int64_t>();
      if (status < 0 || status > 0xFF) return stored;
      finding.status = static_cast<std::uint8_t>(status);
    }
    stored.findings.push_back(std::move(finding));
  }
  stored.readable = true;
  return stored;
}

}  // namespace vlx
