// The record as JSON Lines, CSV and the table: the field table's names and order, the one
// serial notation, the outcome that says its warnings, and stored values from outside (a deep
// warnings text, a serial number beyond 32 bits) shown as stored instead of crashing or lying.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/record_csv.h"
#include "history/record_fields.h"
#include "history/record_json.h"
#include "history/record_table.h"
#include "history/table_text.h"
#include "history/warnings_json.h"
#include "resources/resource_reader.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/sample_record.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// The shared sample as the store gives it back, of a unit of the EU.
HistoryRecord Sample() {
  HistoryRecord r = test::SampleRecord();
  r.id = 7;
  r.uid = "0123456789abcdef0123456789abcdef";
  r.region = "EU";
  r.title = "RF module";
  return r;
}

std::string Deep(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string Plain(std::string_view text) { return std::string(text); }

TEST(RecordJson, HasTheFieldTablesNamesAndTypes) {
  const nlohmann::ordered_json j = RecordJson(Sample());
  std::vector<std::string> names;
  for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"id", "uid", "time_utc", "host", "user", "program", "program_version",
                                             "station", "device", "usb_serial", "serial_number", "region", "title",
                                             "version", "image_sha256", "first_block", "end_block", "outcome", "code",
                                             "warnings", "blocks_sent", "blocks_verified", "steps", "step_total",
                                             "duration_ms"}));
  EXPECT_EQ(j["serial_number"], 0x40012341) << "a number, as the --json report has it";
  EXPECT_EQ(j["code"], -7);
  ASSERT_TRUE(j["warnings"].is_array());
  EXPECT_EQ(j["warnings"][0]["block"], 3);
  EXPECT_EQ(j["station"], false);

  HistoryRecord none;  // nothing read: nulls, never 0 or ""
  none.warnings = "[]";
  const nlohmann::ordered_json empty = RecordJson(none);
  EXPECT_TRUE(empty["serial_number"].is_null());
  EXPECT_TRUE(empty["code"].is_null());
  EXPECT_TRUE(empty["image_sha256"].is_null());
}

TEST(RecordCsv, QuotesGuardsFormulasAndKeepsTheSerialAsText) {
  const struct {
    const char* title;
    const char* cell;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1", "'+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) {
    HistoryRecord r = Sample();
    r.title = c.title;
    const std::string csv = RecordCsvLine(r);
    EXPECT_NE(csv.find(",#40012341,EU," + std::string(c.cell) + ",2.01,"), std::string::npos) << c.title << "\n" << csv;
  }
  EXPECT_EQ(RecordCsvHeading(),
            "id,uid,time_utc,host,user,program,program_version,station,device,usb_serial,serial_number,region,title,"
            "version,image_sha256,first_block,end_block,outcome,code,warnings,blocks_sent,blocks_verified,steps,"
            "step_total,duration_ms\r\n");
  // Numbers are written as numbers, a negative code too; the warnings as their JSON text.
  EXPECT_NE(RecordCsvLine(Sample())
                .find(",update_failed,-7,\"[{\"\"block\"\":3,\"\"kind\"\":\"\"sum_mismatch\"\"}]\",31,30,60,70,61235\r\n"),
            std::string::npos)
      << RecordCsvLine(Sample());
  HistoryRecord label = Sample();
  label.serial_number = 0x0001E345u;  // bare, a spreadsheet reads 0001E345 as 1E+345
  EXPECT_NE(RecordCsvLine(label).find(",#0001E345,"), std::string::npos);
}

// One record written by hand (or by any role that may INSERT on the server) breaks no listing.
TEST(RecordWriters, AWarningsTextTooDeepOrNoJsonIsShownAsText) {
  for (const std::string& warnings : {Deep(50000), Deep(kWarningsDepthLimit + 1), std::string("not json ["),
                                      std::string("[1] [2]")}) {
    HistoryRecord r = Sample();
    r.warnings = warnings;
    const nlohmann::json j = nlohmann::json::parse(RecordJsonLine(r));
    ASSERT_TRUE(j["warnings"].is_array());
    ASSERT_EQ(j["warnings"].size(), 1u);
    EXPECT_EQ(j["warnings"][0], warnings);
    EXPECT_NE(RecordCsvLine(r).find(warnings.substr(0, 20)), std::string::npos);
    EXPECT_EQ(WarningCount(r.warnings), 0u);
  }
  HistoryRecord fits = Sample();
  fits.warnings = Deep(kWarningsDepthLimit);
  EXPECT_TRUE(nlohmann::json::parse(RecordJsonLine(fits))["warnings"][0].is_array()) << "as deep as allowed: JSON";
}

TEST(RecordWriters, AValueOutOfRangeIsShownAsStored) {
  HistoryRecord r = Sample();
  r.serial_number.reset();
  r.out_of_range = {{"serial_number", "4294967296"}};
  const nlohmann::json j = nlohmann::json::parse(RecordJsonLine(r));
  EXPECT_EQ(j["serial_number"], 4294967296ll);
  EXPECT_NE(RecordCsvLine(r).find(",4294967296,EU,"), std::string::npos) << RecordCsvLine(r);
  const RecordTable table(test::EnglishTexts(), Plain);
  const std::string line = table.Line(r);
  EXPECT_NE(line.find(TableText(test::EnglishTexts(), kStrHistoryOutOfRange, {"4294967296"})), std::string::npos)
      << line;
  EXPECT_EQ(line.find("00000000"), std::string::npos);
}

class RecordTableTest : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceModule> japanese_ = LoadBuiltInResources();
};

// The outcome says how many warnings the run had, in the language in use.
TEST_F(RecordTableTest, TheOutcomeCountsTheWarnings) {
  const std::string two = R"([{"kind":"a"},{"kind":"may_run_old_firmware"}])";
  const struct {
    const ResourceModule* texts;
    std::string outcome;
    std::string warnings;
    std::uint32_t form;  // 0: the outcome alone
  } cases[] = {
      {&test::EnglishTexts(), "succeeded", "[]", 0},
      {&test::EnglishTexts(), "succeeded", R"([{"kind":"a"}])", kStrHistoryOneWarning},
      {&test::EnglishTexts(), "succeeded", two, kStrHistoryWarnings},
      {japanese_.get(), "succeeded", two, kStrHistoryWarnings},
  };
  for (const auto& c : cases) {
    HistoryRecord r = Sample();
    r.outcome = c.outcome;
    r.warnings = c.warnings;
    const std::string expected = c.form == 0 ? c.outcome : TableText(*c.texts, c.form, {c.outcome, "2"});
    EXPECT_NE(RecordTable(*c.texts, Plain).Line(r).find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(TableText(test::EnglishTexts(), kStrHistoryWarnings, {"succeeded", "5"}), "succeeded, 5 warnings");
}

// Every cell goes through the terminal's filter, the time too, and the columns line up from
// the first line on, without knowing the records to come.
TEST_F(RecordTableTest, FiltersEveryCellAndLinesUpWithoutSeeingTheRest) {
  std::vector<std::string> filtered;
  const RecordTable table(test::EnglishTexts(), [&](std::string_view text) {
    filtered.emplace_back(text);
    std::string safe(text);
    for (char& c : safe) {
      if (c == '\x1b') c = '?';
    }
    return safe;
  });
  HistoryRecord r = Sample();
  r.time_utc = "2026-12-17\x1b[2J";
  r.device = "/dev/tty\x1b[2J";
  r.host = "host\x1b]0;x\x07";
  const std::string heading = table.HeadingLine();
  const std::string line = table.Line(r);
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
  EXPECT_EQ(heading.rfind("ID", 0), 0u);
  EXPECT_NE(line.find("40012341"), std::string::npos);
  EXPECT_NE(line.find("30/31"), std::string::npos);
  EXPECT_NE(line.find("61.2"), std::string::npos);
  const std::string other = table.Line(Sample());
  EXPECT_EQ(heading.find("OUTCOME"), other.find("update_failed"));
  EXPECT_EQ(heading.find("HOST"), other.find("line-3"));
}

}  // namespace
}  // namespace vlx
