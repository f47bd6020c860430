// The field table: every field goes into a store's values and back unchanged, and a stored
// value that does not fit its field is kept as stored, never turned into another value.
#include "history/record_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/history/support/sample_record.h"

namespace vlx {
namespace {

HistoryRecord Full() {
  HistoryRecord r = test::SampleRecord(2);
  r.id = 12;
  r.uid = "0123456789abcdef0123456789abcdef";
  r.serial_number = 0xFFFFFFFFu;
  return r;
}

TEST(RecordFields, EveryFieldGoesOutAndComesBackThroughItsValues) {
  for (const HistoryRecord& original : {Full(), HistoryRecord{}}) {
    std::vector<FieldValue> values;
    for (const RecordField& field : RecordFields()) values.push_back(GetFieldValue(field, original));
    EXPECT_EQ(RecordFromValues([&](std::size_t i) { return values[i]; }), original);
    // And through the text a server gives back.
    const HistoryRecord from_text = RecordFromValues([&](std::size_t i) {
      const std::optional<std::string> text = FieldValueAsText(RecordFields()[i], values[i]);
      return FieldValueFromText(RecordFields()[i], text ? std::optional<std::string_view>(*text) : std::nullopt);
    });
    EXPECT_EQ(from_text, original);
  }
  // Every field is one member: changing one changes one value.
  EXPECT_EQ(RecordFields().size(), 25u);
  std::vector<std::string> names;
  for (const RecordField& field : RecordFields()) names.emplace_back(field.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name twice";
}

// Stored values from outside: each either fits its field or is kept, as stored, beside it.
TEST(RecordFields, AValueThatDoesNotFitIsKeptAsStored) {
  const struct {
    const char* field;
    FieldValue value;
    const char* stored;  // nullptr: taken
  } cases[] = {
      {"serial_number", FieldValue::Integer(0xFFFFFFFFll), nullptr},
      {"serial_number", FieldValue::Integer(0x100000000ll), "4294967296"},
      {"serial_number", FieldValue::Integer(-1), "-1"},
      {"serial_number", FieldValue::Text("40012345"), "40012345"},
      {"code", FieldValue::Integer(-2147483648ll), nullptr},
      {"code", FieldValue::Integer(2147483648ll), "2147483648"},
      {"blocks_sent", FieldValue::Integer(-2147483649ll), "-2147483649"},
      {"duration_ms", FieldValue::Integer(9223372036854775807ll), nullptr},
      {"station", FieldValue::Integer(2), "2"},
      {"station", FieldValue::Text("yes"), "yes"},
      {"title", FieldValue::Integer(7), "7"},
  };
  for (const auto& c : cases) {
    const RecordField* field = FindRecordField(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    HistoryRecord r;
    const bool taken = PutFieldValue(*field, c.value, r);
    EXPECT_EQ(taken, c.stored == nullptr) << c.field << " " << c.value.integer << c.value.text;
    if (c.stored != nullptr) {
      ASSERT_EQ(r.out_of_range.size(), 1u);
      EXPECT_EQ(r.out_of_range[0].first, c.field);
      EXPECT_EQ(r.out_of_range[0].second, c.stored);
      EXPECT_EQ(GetFieldValue(*field, r), GetFieldValue(*field, HistoryRecord{})) << c.field << ": left as it was";
    } else {
      EXPECT_EQ(GetFieldValue(*field, r), c.value) << c.field;
    }
  }
}

TEST(RecordFields, ServerTextIsReadByKind) {
  const RecordField& station = *FindRecordField("station");
  const RecordField& serial = *FindRecordField("serial_number");
  const RecordField& title = *FindRecordField("title");
  EXPECT_EQ(FieldValueFromText(station, "t"), FieldValue::Integer(1));
  EXPECT_EQ(FieldValueFromText(station, "f"), FieldValue::Integer(0));
  EXPECT_EQ(FieldValueFromText(serial, "4294967296"), FieldValue::Integer(4294967296ll));
  EXPECT_EQ(FieldValueFromText(serial, "12x"), FieldValue::Text("12x")) << "refused as stored, not read as 12";
  EXPECT_EQ(FieldValueFromText(serial, "99999999999999999999"), FieldValue::Text("99999999999999999999"));
  EXPECT_EQ(FieldValueFromText(serial, std::nullopt), FieldValue::Null());
  EXPECT_EQ(FieldValueFromText(title, "12"), FieldValue::Text("12"));
  EXPECT_EQ(FieldValueAsText(station, FieldValue::Integer(1)), "true");
}

TEST(RecordFields, TheSerialNumberReadsAsTheLabel) {
  EXPECT_EQ(SerialNumberText(0x40012345u), "40012345");
  EXPECT_EQ(SerialNumberText(0x4001ABCDu), "4001ABCD");
  EXPECT_EQ(SerialNumberText(5u), "00000005");
}

}  // namespace
}  // namespace vlx
