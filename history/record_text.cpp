#include "history/record_text.h"

#include <algorithm>
#include <cstdint>

#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

std::string Seconds(std::int64_t ms) {
  // Whole tenths, truncated toward zero on both parts so that a negative stored value stays readable.
  const std::int64_t tenths = ms / 100;
  std::string text = std::to_string(tenths / 10) + "." + std::to_string((tenths < 0 ? -tenths : tenths) % 10);
  if (tenths < 0 && tenths / 10 == 0) text.insert(text.begin(), '-');
  return text;
}

std::string Plain(const FieldValue& value) {
  switch (value.type) {
    case FieldValue::Type::kNull: return {};
    case FieldValue::Type::kInteger: return std::to_string(value.integer);
    case FieldValue::Type::kText: return value.text;
  }
  return {};
}

}  // namespace

std::string FieldText(const RecordField& field, const HistoryRecord& record, const ResourceModule& texts) {
  for (const auto& [name, stored] : record.out_of_range) {
    if (name == field.name) return TableText(texts, kStrHistoryOutOfRange, {stored});
  }
  const FieldValue value = GetFieldValue(field, record);
  switch (field.show) {
    case FieldShow::kAsStored: return Plain(value);
    case FieldShow::kSerialNumber:
      return record.serial_number ? SerialNumberText(*record.serial_number) : std::string();
    case FieldShow::kTime: return value.text.substr(0, 19);
    case FieldShow::kSeconds: return Seconds(value.integer);
    case FieldShow::kYesNo: return TableText(texts, value.integer != 0 ? kStrUnitReportYes : kStrUnitReportNo);
    case FieldShow::kOutcome: {
      const std::size_t warnings = WarningCount(record.warnings);
      if (warnings == 0) return value.text;
      if (warnings == 1) return TableText(texts, kStrHistoryOneWarning, {value.text});
      return TableText(texts, kStrHistoryWarnings, {value.text, std::to_string(warnings)});
    }
    case FieldShow::kVerified:
      return std::to_string(record.blocks_verified) + "/" +
             std::to_string(std::max<std::int64_t>(0, std::int64_t{record.end_block} - record.first_block));
    case FieldShow::kHost:
      return record.station ? TableText(texts, kStrHistoryStationHost, {record.host}) : record.host;
  }
  return Plain(value);
}

}  // namespace vlx
