// --history's three forms of the records.
#include "cli/history_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/history/support/sample_record.h"

namespace vlx::cli {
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

TEST(HistoryListing, JsonHasTheReportsFieldNamesAndTypes) {
  const nlohmann::ordered_json j = HistoryJson(Sample());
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
  const nlohmann::ordered_json empty = HistoryJson(none);
  EXPECT_TRUE(empty["serial_number"].is_null());
  EXPECT_TRUE(empty["code"].is_null());
  EXPECT_TRUE(empty["image_sha256"].is_null());
}

TEST(HistoryListing, CsvQuotesAndGuardsFormulas) {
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
    const std::string csv = HistoryCsv({r});
    EXPECT_NE(csv.find(",EU," + std::string(c.cell) + ",2.01,"), std::string::npos) << c.title << "\n" << csv;
  }
  const std::string csv = HistoryCsv({Sample()});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "id,uid,time_utc,host,user,program,program_version,station,device,usb_serial,serial_number,region,title,"
            "version,image_sha256,first_block,end_block,outcome,code,warnings,blocks_sent,blocks_verified,steps,"
            "step_total,duration_ms");
  // Numbers are written as numbers, a negative code too; the warnings as their JSON text.
  EXPECT_NE(csv.find(",update_failed,-7,\"[{\"\"block\"\":3,\"\"kind\"\":\"\"sum_mismatch\"\"}]\",31,30,60,70,61235\r\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(HistoryCsv({}).find("\r\n"), HistoryCsv({}).size() - 2) << "only the header when there is nothing";
}

TEST(HistoryListing, TableShowsOneLinePerRecordWithTerminalSafeText) {
  HistoryRecord r = Sample();
  r.device = "/dev/tty\x1b[2J";
  const std::string table = HistoryTable({r, Sample()});
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = table.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(table.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 3u) << table;
  EXPECT_EQ(lines[0].rfind("ID", 0), 0u);
  EXPECT_NE(lines[1].find("40012341"), std::string::npos);
  EXPECT_NE(lines[1].find("update_failed"), std::string::npos);
  EXPECT_NE(lines[1].find("30/31"), std::string::npos);
  EXPECT_EQ(table.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
  // Columns line up: the outcome starts at the same place on every line.
  EXPECT_EQ(lines[0].find("OUTCOME"), lines[2].find("update_failed"));
}

}  // namespace
}  // namespace vlx::cli
