// The record's fields, declared once. Everything that stores or shows a HistoryRecord is made
// from this table: the local store's schema, INSERT and SELECT (history_store.cpp), the factory
// database's table, INSERT and SELECT, the JSON Lines and CSV of --history (record_json.h,
// record_csv.h), the --history table (record_table.h) and the per-unit report's labels.
//
// A field is: its name (the JSON key, the CSV heading and the local column), its column on the
// factory server where that name cannot be used there, its kind (which fixes how a value is
// bound, read back, range-checked and written), the SQL type in either store, who fills it, the
// string id of its label in the report, and how the --history table shows it, if at all.
//
// Every value that comes back from a store is outside input (a hand-edited file, any role that
// may INSERT on the server): it goes into a record only through PutFieldValue, which checks its
// kind and range. A value that does not fit (a serial number beyond 32 bits in a server's bigint
// column) leaves the field absent and is kept, as the store held it, in the record's
// `out_of_range`, where the listings show it in the field's place.
//
// How to add a field:
//   1. Add the member to HistoryRecord (history_record.h) and fill it in MakeHistoryRecord (or
//      where its value is known).
//   2. Add one entry at the end of kFields in record_fields.cpp: name, server column, kind,
//      source, the SQL types (a new column must accept old rows: give it a DEFAULT, or make it
//      optional), range, report label, table heading and width, and its get/put.
//   3. Add a step at the end of the local ladder (history/history_schema.cpp) that adds the
//      column (`ALTER TABLE records ADD COLUMN ...`), and one on the factory server's ladder.
//      Released steps are never edited; a new step is a new number.
//   The JSON Lines, the CSV, the INSERTs and SELECTs and the report's rows follow by themselves.
//   Fields are never renamed or removed: files and servers keep their columns for years, and
//   scripts read the JSON and CSV by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "history/history_record.h"

namespace vlx {

// What a field holds; it decides how the value is bound, read, checked and written.
enum class FieldKind : std::uint8_t {
  kText,             // UTF-8 text, never absent ("" where nothing is known)
  kOptionalText,     // UTF-8 text, or absent (SQL NULL, JSON null, an empty CSV cell)
  kInteger,          // a whole number within [min, max], never absent
  kOptionalInteger,  // a whole number within [min, max], or absent
  kBoolean,          // 1/0 in the local store, boolean on the server, true/false in JSON and CSV
  kSerialNumber,     // the unit's serial number, 0..0xFFFFFFFF or absent. JSON keeps the
                     // number; every text a person reads (table, CSV, report, station) shows
                     // it as the unit's label does: eight upper-case hex digits (SerialNumberText)
  kWarnings,         // the --json report's "warnings" array as JSON text; JSON writers embed
                     // it as an array (parsed with a depth limit), other writers show its text
};

// Who gives a field its value.
enum class FieldSource : std::uint8_t {
  kRun,       // the program that made the run (MakeHistoryRecord)
  kLocalId,   // the local store's row number (the SQLite rowid); left out of the local INSERT.
              // On the server it is the station's record id (station_record_id): the server
              // numbers its rows itself, and a record read from it carries the server's number
  kLocalUid,  // made by the local store when it inserts the record (128 random bits as 32
              // lower-case hex digits); left out of the local INSERT, sent to the server as is
};

// How a person reads a field (the --history table, the report). All texts are UTF-8 and
// unfiltered: the table filters them for the terminal, the report escapes them for HTML.
enum class FieldShow : std::uint8_t {
  kAsStored,       // the text or number as it is
  kSerialNumber,   // eight upper-case hex digits
  kTime,           // the time to the second ("2026-12-17T19:58:01")
  kSeconds,        // milliseconds as seconds with one decimal ("12.3")
  kYesNo,          // the report's yes / no words
  kOutcome,        // the outcome, with the count of warnings when there are any
                   // ("succeeded, 5 warnings", in the language of the texts in use)
  kVerified,       // blocks verified of the control file's range ("32/32")
  kHost,           // the host, marked when the run was the station's ("line-3 (station)")
};

// A value as it crosses a store's boundary or a writer: absent, a whole number or a text.
// Booleans are the integers 0 and 1.
struct FieldValue {
  enum class Type : std::uint8_t { kNull, kInteger, kText };
  Type type = Type::kNull;
  std::int64_t integer = 0;
  std::string text;

  static FieldValue Null() { return {}; }
  static FieldValue Integer(std::int64_t value) { return {Type::kInteger, value, {}}; }
  static FieldValue Text(std::string value) { return {Type::kText, 0, std::move(value)}; }
  bool is_null() const { return type == Type::kNull; }
  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

struct RecordField {
  std::string_view name;           // JSON key, CSV heading, local (SQLite) column
  std::string_view server_column;  // factory server (PostgreSQL) column
  FieldKind kind;
  FieldSource source;
  std::string_view sqlite_type;    // the local column's type and constraints, as in CREATE TABLE
  std::string_view postgres_type;  // the server column's type and constraints
  std::int64_t min;                // the range of kInteger, kOptionalInteger and kSerialNumber
  std::int64_t max;
  std::uint32_t label;             // string id: the field's label in the per-unit report
  FieldShow show;
  int table_column;                // position in the --history table (1, 2, ...); 0: not shown
  std::uint32_t heading;           // string id: the table's heading, when it is shown there
  int width;                       // the table column's width in terminal columns: enough for
                                   // the values a run writes; a longer value is never cut
  FieldValue (*get)(const HistoryRecord&);
  void (*put)(HistoryRecord&, FieldValue&&);  // with a value PutFieldValue has checked
};

// Every field, in the order of the stores' columns, the JSON keys and the CSV's cells.
std::span<const RecordField> RecordFields();
// The field named `name`, or null.
const RecordField* FindRecordField(std::string_view name);

// Which store a column list or SQL type is for.
enum class RecordStore : std::uint8_t { kLocal, kServer };
std::string_view ColumnName(const RecordField& field, RecordStore store);

// The value of `field` in `record` (absent fields are FieldValue::Null()).
FieldValue GetFieldValue(const RecordField& field, const HistoryRecord& record);

// Takes a value read from a store into `record`. A value of the wrong type for the field, or
// outside its range, leaves the field as it was (absent, for an optional one) and is kept in
// record.out_of_range with its text as stored; false then. Null for a field that cannot be
// absent is taken as its empty value (0, "", false).
bool PutFieldValue(const RecordField& field, FieldValue value, HistoryRecord& record);

// The one way a record is built from a stored row, for every store: `column(i)` gives the value
// of RecordFields()[i] as the store holds it. The local store and the factory server's reader
// both use it, so that every value of every store goes through the same checks.
HistoryRecord RecordFromValues(const std::function<FieldValue(std::size_t index)>& column);

// Text form of a value for a store that takes and gives every value as text (the factory
// server's text protocol): integers in decimal, booleans "true"/"false", nullopt for null.
std::optional<std::string> FieldValueAsText(const RecordField& field, const FieldValue& value);
// And back: the server's text of a column ("t"/"f", "true"/"false" for booleans; decimal
// integers, checked for range by PutFieldValue afterwards). nullopt is SQL NULL. A text that is
// no number, for a numeric field, stays text, so that PutFieldValue refuses it as stored.
FieldValue FieldValueFromText(const RecordField& field, std::optional<std::string_view> text);

// "40012345": the unit's serial number as its label shows it. The one notation for a person
// (the --history table, the CSV, the report, the station and the batch's lines).
std::string SerialNumberText(std::uint32_t serial_number);

// The count of warnings in a record's `warnings` text (the entries of its JSON array); 0 when
// it is no array or too deep to be one the programs wrote.
std::size_t WarningCount(std::string_view warnings);

}  // namespace vlx
