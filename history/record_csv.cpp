#include "history/record_csv.h"

#include <string_view>

#include "history/record_fields.h"

namespace vlx {
namespace {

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

std::string Cell(const RecordField& field, const HistoryRecord& record) {
  for (const auto& [name, stored] : record.out_of_range) {
    if (name == field.name) return CsvCell(stored);
  }
  const FieldValue value = GetFieldValue(field, record);
  if (value.is_null()) return {};
  if (field.kind == FieldKind::kBoolean) return value.integer != 0 ? "true" : "false";
  if (field.kind == FieldKind::kSerialNumber) return "#" + SerialNumberText(static_cast<std::uint32_t>(value.integer));
  if (value.type == FieldValue::Type::kInteger) return std::to_string(value.integer);
  return CsvCell(value.text);
}

}  // namespace

std::string RecordCsvHeading() {
  std::string line;
  for (const RecordField& field : RecordFields()) {
    if (!line.empty()) line += ',';
    line += field.name;
  }
  return line + "\r\n";
}

std::string RecordCsvLine(const HistoryRecord& record) {
  std::string line;
  bool first = true;
  for (const RecordField& field : RecordFields()) {
    if (!first) line += ',';
    first = false;
    line += Cell(field, record);
  }
  return line + "\r\n";
}

}  // namespace vlx
