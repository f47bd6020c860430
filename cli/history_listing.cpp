#include "cli/history_listing.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "cli/console.h"
#include "cli/json_lines.h"

namespace vlx::cli {
namespace {

nlohmann::json Warnings(const std::string& text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  // A record whose warnings are not JSON (written by hand) still lists: its text as it stands.
  if (parsed.is_discarded()) return nlohmann::json::array({text});
  return parsed;
}

std::string CsvCell(const std::string& text) {
  std::string cell = text;
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
    cell.insert(cell.begin(), '\'');
  }
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvValue(const nlohmann::ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return CsvCell(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return value.dump();
  // The warnings: their JSON text, a text cell like any other.
  return CsvCell(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The width of `text` in terminal columns, counting wide (CJK) characters twice.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    columns += length >= 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

}  // namespace

nlohmann::ordered_json HistoryJson(const HistoryRecord& r) {
  nlohmann::ordered_json j;
  j["id"] = r.id;
  j["uid"] = r.uid;
  j["time_utc"] = r.time_utc;
  j["host"] = r.host;
  j["user"] = r.user;
  j["program"] = r.program;
  j["program_version"] = r.program_version;
  j["station"] = r.station;
  j["device"] = r.device;
  j["usb_serial"] = r.usb_serial;
  j["serial_number"] = r.serial_number ? nlohmann::ordered_json(*r.serial_number) : nlohmann::ordered_json();
  j["region"] = r.region;
  j["title"] = r.title;
  j["version"] = r.version;
  j["image_sha256"] = r.image_sha256 ? nlohmann::ordered_json(*r.image_sha256) : nlohmann::ordered_json();
  j["first_block"] = r.first_block;
  j["end_block"] = r.end_block;
  j["outcome"] = r.outcome;
  j["code"] = r.code ? nlohmann::ordered_json(*r.code) : nlohmann::ordered_json();
  j["warnings"] = Warnings(r.warnings);
  j["blocks_sent"] = r.blocks_sent;
  j["blocks_verified"] = r.blocks_verified;
  j["steps"] = r.steps;
  j["step_total"] = r.step_total;
  j["duration_ms"] = r.duration_ms;
  return j;
}

std::string HistoryTable(const std::vector<HistoryRecord>& records) {
  std::vector<std::vector<std::string>> rows = {
      {"ID", "TIME (UTC)", "SERIAL", "REGION", "DEVICE", "VERSION", "OUTCOME", "CODE", "VERIFIED", "SECONDS", "HOST"}};
  for (const HistoryRecord& r : records) {
    rows.push_back({std::to_string(r.id), r.time_utc.substr(0, 19), r.serial_number ? SerialText(*r.serial_number) : "-",
                    Console::TerminalText(r.region.empty() ? std::string("-") : r.region),
                    Console::TerminalText(r.device.empty() ? std::string("-") : r.device),
                    Console::TerminalText(r.version), Console::TerminalText(r.outcome),
                    r.code ? std::to_string(*r.code) : "-",
                    std::to_string(r.blocks_verified) + "/" + std::to_string(std::max(0, r.end_block - r.first_block)),
                    std::to_string(r.duration_ms / 1000) + "." + std::to_string(r.duration_ms % 1000 / 100),
                    Console::TerminalText(r.host) + (r.station ? " (station)" : "")});
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - Columns(row[c]) + 2, ' ');
    }
    out += line + "\n";
  }
  return out;
}

std::string HistoryCsv(const std::vector<HistoryRecord>& records) {
  std::string out;
  bool header = true;
  const nlohmann::ordered_json names = HistoryJson(HistoryRecord{});
  for (auto it = names.begin(); it != names.end(); ++it) {
    out += (header ? "" : ",") + it.key();
    header = false;
  }
  out += "\r\n";
  for (const HistoryRecord& r : records) {
    bool first = true;
    const nlohmann::ordered_json fields = HistoryJson(r);
    for (const nlohmann::ordered_json& value : fields) {
      out += (first ? "" : ",") + CsvValue(value);
      first = false;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace vlx::cli
