#include "history/warnings_json.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vlx {
namespace {

// Checks only how deep a text nests, and stops at the first level too many.
class DepthCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Enter() { return ++depth_ <= kWarningsDepthLimit; }
  bool Leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> ReadWarningsJson(std::string_view text) {
  DepthCheck check;
  if (!nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json)) return std::nullopt;
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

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
  if (MayRunOldFirmware(findings, succeeded)) {
    warnings.push_back({{"kind", "may_run_old_firmware"},
                        {"request", json()},
                        {"block", json()},
                        {"status", json()},
                        {"text", kMayRunOldFirmware}});
  }
  return warnings;
}

StoredFindings ReadStoredFindings(std::string_view text) {
  using nlohmann::json;
  StoredFindings stored;
  const std::optional<json> parsed = ReadWarningsJson(text);
  if (!parsed || !parsed->is_array()) return stored;
  const json& warnings = *parsed;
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
