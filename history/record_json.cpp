#include "history/record_json.h"

#include <optional>

#include "history/record_fields.h"
#include "history/warnings_json.h"

namespace vlx {
namespace {

nlohmann::ordered_json Warnings(const std::string& text) {
  const std::optional<nlohmann::json> parsed = ReadWarningsJson(text);
  // A record whose warnings the programs cannot have written still lists: its text as it stands.
  if (!parsed) return nlohmann::ordered_json::array({text});
  return nlohmann::ordered_json(*parsed);
}

nlohmann::ordered_json Stored(const RecordField& field, const std::string& text) {
  const FieldValue value = FieldValueFromText(field, text);
  if (value.type == FieldValue::Type::kInteger) return value.integer;
  return text;
}

}  // namespace

nlohmann::ordered_json RecordJson(const HistoryRecord& record) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const RecordField& field : RecordFields()) {
    nlohmann::ordered_json& out = j[std::string(field.name)];
    const FieldValue value = GetFieldValue(field, record);
    if (field.kind == FieldKind::kWarnings) {
      out = Warnings(value.text);
    } else if (field.kind == FieldKind::kBoolean) {
      out = value.integer != 0;
    } else if (value.type == FieldValue::Type::kInteger) {
      out = value.integer;
    } else if (value.type == FieldValue::Type::kText) {
      out = value.text;
    }
    for (const auto& [name, stored] : record.out_of_range) {
      if (name == field.name) out = Stored(field, stored);
    }
  }
  return j;
}

std::string RecordJsonLine(const HistoryRecord& record) {
  return RecordJson(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vlx
