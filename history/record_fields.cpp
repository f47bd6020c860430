#include "history/record_fields.h"

#include <charconv>
#include <limits>

#include "history/warnings_json.h"
#include "link/hex_format.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSerialMax = std::numeric_limits<std::uint32_t>::max();

FieldValue Text(const std::string& text) { return FieldValue::Text(text); }
FieldValue OptionalText(const std::optional<std::string>& text) {
  return text ? FieldValue::Text(*text) : FieldValue::Null();
}
template <typename Integer>
FieldValue OptionalInteger(const std::optional<Integer>& value) {
  return value ? FieldValue::Integer(static_cast<std::int64_t>(*value)) : FieldValue::Null();
}

// The accessors of one member, so that each entry below names its member once.
#define VLX_TEXT(member)                                                                   \
  [](const HistoryRecord& r) { return Text(r.member); },                                   \
      [](HistoryRecord& r, FieldValue&& v) { r.member = std::move(v.text); }
#define VLX_OPTIONAL_TEXT(member)                                                          \
  [](const HistoryRecord& r) { return OptionalText(r.member); },                           \
      [](HistoryRecord& r, FieldValue&& v) {                                               \
        if (v.is_null()) r.member.reset(); else r.member = std::move(v.text);              \
      }
#define VLX_INTEGER(member)                                                                \
  [](const HistoryRecord& r) { return FieldValue::Integer(r.member); },                    \
      [](HistoryRecord& r, FieldValue&& v) { r.member = static_cast<decltype(r.member)>(v.integer); }
#define VLX_OPTIONAL_INTEGER(member)                                                       \
  [](const HistoryRecord& r) { return OptionalInteger(r.member); },                        \
      [](HistoryRecord& r, FieldValue&& v) {                                               \
        if (v.is_null()) r.member.reset();                                                 \
        else r.member = static_cast<typename decltype(r.member)::value_type>(v.integer);   \
      }

// The record, field by field. Append only (record_fields.h says how).
const RecordField kFields[] = {
    {"id", "station_record_id", FieldKind::kInteger, FieldSource::kLocalId, "INTEGER PRIMARY KEY AUTOINCREMENT",
     "bigint NOT NULL", kInt64Min, kInt64Max, kStrUnitReportRecord, FieldShow::kAsStored, 1, kStrHistoryColId, 6,
     VLX_INTEGER(id)},
    {"uid", "uid", FieldKind::kText, FieldSource::kLocalUid, "TEXT NOT NULL UNIQUE", "text NOT NULL UNIQUE", 0, 0,
     kStrUnitReportRecord, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(uid)},
    {"time_utc", "time_utc", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportTime, FieldShow::kTime, 2, kStrHistoryColTime, 19, VLX_TEXT(time_utc)},
    {"host", "host", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0, kStrUnitReportHost,
     FieldShow::kHost, 11, kStrHistoryColHost, 0, VLX_TEXT(host)},
    {"user", "user_name", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportUser, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(user)},
    {"program", "program", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportProgram, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(program)},
    {"program_version", "program_version", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0,
     0, kStrUnitReportProgram, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(program_version)},
    {"station", "station", FieldKind::kBoolean, FieldSource::kRun, "INTEGER NOT NULL", "boolean NOT NULL", 0, 1,
     kStrUnitReportStation, FieldShow::kYesNo, 0, 0, 0,
     [](const HistoryRecord& r) { return FieldValue::Integer(r.station ? 1 : 0); },
     [](HistoryRecord& r, FieldValue&& v) { r.station = v.integer != 0; }},
    {"device", "device", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportDevice, FieldShow::kAsStored, 5, kStrHistoryColDevice, 14, VLX_TEXT(device)},
    {"usb_serial", "usb_serial", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportUsbSerial, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(usb_serial)},
    {"serial_number", "serial_number", FieldKind::kSerialNumber, FieldSource::kRun, "INTEGER", "bigint", 0,
     kSerialMax, kStrUnitReportSerial, FieldShow::kSerialNumber, 3, kStrHistoryColSerial, 8,
     VLX_OPTIONAL_INTEGER(serial_number)},
    {"region", "region", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportRegion, FieldShow::kAsStored, 4, kStrHistoryColRegion, 6, VLX_TEXT(region)},
    {"title", "title", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportTitle, FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(title)},
    {"version", "version", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportVersion, FieldShow::kAsStored, 6, kStrHistoryColVersion, 8, VLX_TEXT(version)},
    {"image_sha256", "image_sha256", FieldKind::kOptionalText, FieldSource::kRun, "TEXT", "text", 0, 0,
     kStrUnitReportImageSha256, FieldShow::kAsStored, 0, 0, 0, VLX_OPTIONAL_TEXT(image_sha256)},
    {"first_block", "first_block", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "integer NOT NULL",
     kInt32Min, kInt32Max, kStrUnitReportBlockRange, FieldShow::kAsStored, 0, 0, 0, VLX_INTEGER(first_block)},
    {"end_block", "end_block", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "integer NOT NULL",
     kInt32Min, kInt32Max, kStrUnitReportBlockRange, FieldShow::kAsStored, 0, 0, 0, VLX_INTEGER(end_block)},
    {"outcome", "outcome", FieldKind::kText, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0,
     kStrUnitReportOutcome, FieldShow::kOutcome, 7, kStrHistoryColOutcome, 28, VLX_TEXT(outcome)},
    {"code", "code", FieldKind::kOptionalInteger, FieldSource::kRun, "INTEGER", "integer", kInt32Min, kInt32Max,
     kStrUnitReportCode, FieldShow::kAsStored, 8, kStrHistoryColCode, 4, VLX_OPTIONAL_INTEGER(code)},
    {"warnings", "warnings", FieldKind::kWarnings, FieldSource::kRun, "TEXT NOT NULL", "text NOT NULL", 0, 0, 0,
     FieldShow::kAsStored, 0, 0, 0, VLX_TEXT(warnings)},
    {"blocks_sent", "blocks_sent", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "integer NOT NULL",
     kInt32Min, kInt32Max, kStrUnitReportBlocks, FieldShow::kAsStored, 0, 0, 0, VLX_INTEGER(blocks_sent)},
    {"blocks_verified", "blocks_verified", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL",
     "integer NOT NULL", kInt32Min, kInt32Max, kStrUnitReportBlocks, FieldShow::kVerified, 9, kStrHistoryColVerified,
     9, VLX_INTEGER(blocks_verified)},
    {"steps", "steps", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "integer NOT NULL", kInt32Min,
     kInt32Max, kStrUnitReportSteps, FieldShow::kAsStored, 0, 0, 0, VLX_INTEGER(steps)},
    {"step_total", "step_total", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "integer NOT NULL",
     kInt32Min, kInt32Max, kStrUnitReportSteps, FieldShow::kAsStored, 0, 0, 0, VLX_INTEGER(step_total)},
    {"duration_ms", "duration_ms", FieldKind::kInteger, FieldSource::kRun, "INTEGER NOT NULL", "bigint NOT NULL",
     kInt64Min, kInt64Max, kStrUnitReportDuration, FieldShow::kSeconds, 10, kStrHistoryColSeconds, 7,
     VLX_INTEGER(duration_ms)},
};

#undef VLX_TEXT
#undef VLX_OPTIONAL_TEXT
#undef VLX_INTEGER
#undef VLX_OPTIONAL_INTEGER

bool IsNumeric(FieldKind kind) {
  return kind == FieldKind::kInteger || kind == FieldKind::kOptionalInteger || kind == FieldKind::kBoolean ||
         kind == FieldKind::kSerialNumber;
}

bool IsOptional(FieldKind kind) {
  return kind == FieldKind::kOptionalText || kind == FieldKind::kOptionalInteger || kind == FieldKind::kSerialNumber;
}

}  // namespace

std::span<const RecordField> RecordFields() { return kFields; }

const RecordField* FindRecordField(std::string_view name) {
  for (const RecordField& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::string_view ColumnName(const RecordField& field, RecordStore store) {
  return store == RecordStore::kLocal ? field.name : field.server_column;
}

FieldValue GetFieldValue(const RecordField& field, const HistoryRecord& record) { return field.get(record); }

bool PutFieldValue(const RecordField& field, FieldValue value, HistoryRecord& record) {
  if (value.is_null()) {
    if (IsOptional(field.kind)) {
      field.put(record, std::move(value));
    } else {
      // A column that a program always fills, found empty: its empty value, as a NOT NULL
      // column added to an older file would hold.
      field.put(record, IsNumeric(field.kind) ? FieldValue::Integer(0) : FieldValue::Text({}));
    }
    return true;
  }
  bool fits = false;
  if (IsNumeric(field.kind)) {
    fits = value.type == FieldValue::Type::kInteger && value.integer >= field.min && value.integer <= field.max;
  } else {
    fits = value.type == FieldValue::Type::kText;
  }
  if (fits) {
    field.put(record, std::move(value));
    return true;
  }
  record.out_of_range.emplace_back(std::string(field.name), value.type == FieldValue::Type::kInteger
                                                                 ? std::to_string(value.integer)
                                                                 : std::move(value.text));
  return false;
}

HistoryRecord RecordFromValues(const std::function<FieldValue(std::size_t index)>& column) {
  HistoryRecord record;
  for (std::size_t i = 0; i < std::size(kFields); ++i) PutFieldValue(kFields[i], column(i), record);
  return record;
}

std::optional<std::string> FieldValueAsText(const RecordField& field, const FieldValue& value) {
  switch (value.type) {
    case FieldValue::Type::kNull: return std::nullopt;
    case FieldValue::Type::kText: return value.text;
    case FieldValue::Type::kInteger:
      if (field.kind == FieldKind::kBoolean) return std::string(value.integer != 0 ? "true" : "false");
      return std::to_string(value.integer);
  }
  return std::nullopt;
}

FieldValue FieldValueFromText(const RecordField& field, std::optional<std::string_view> text) {
  if (!text) return FieldValue::Null();
  if (!IsNumeric(field.kind)) return FieldValue::Text(std::string(*text));
  if (field.kind == FieldKind::kBoolean) {
    if (*text == "t" || *text == "true" || *text == "1") return FieldValue::Integer(1);
    if (*text == "f" || *text == "false" || *text == "0") return FieldValue::Integer(0);
    return FieldValue::Text(std::string(*text));
  }
  std::int64_t number = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, number);
  if (error != std::errc() || at != end) return FieldValue::Text(std::string(*text));
  return FieldValue::Integer(number);
}

std::string SerialNumberText(std::uint32_t serial_number) { return FormatHex(serial_number, 8, HexCase::kUpper); }

std::size_t WarningCount(std::string_view warnings) {
  const std::optional<nlohmann::json> parsed = ReadWarningsJson(warnings);
  return parsed && parsed->is_array() ? parsed->size() : 0;
}

}  // namespace vlx
