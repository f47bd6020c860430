// The history's options on the command line: what they set, and the combinations that cannot
// mean anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "tests/cli/support/command_line.h"
#include "update/string_ids.h"

namespace vlx::cli {
namespace {

using cli_test::Parse;

TEST(HistoryOptions, ListingFiltersAndFormats) {
  const ParsedCommandLine p =
      Parse({"--history", "--history-db", "h.sqlite3", "--serial", "0x40012345", "--since", "2026-12-17", "--csv"});
  ASSERT_TRUE(p.run) << p.err;
  EXPECT_TRUE(p.options.history);
  EXPECT_EQ(p.options.history_db, "h.sqlite3");
  EXPECT_EQ(p.options.serial, 0x40012345u);
  EXPECT_EQ(p.options.since, "2026-12-17");
  EXPECT_TRUE(p.options.csv);
  // As the unit's label writes it: hex without a prefix.
  EXPECT_EQ(Parse({"--history", "--serial", "f0012345"}).options.serial, 0xF0012345u);
}

TEST(HistoryOptions, ReportAndRunOptions) {
  const ParsedCommandLine report = Parse({"--report", "12", "--pdf", "r.pdf"});
  ASSERT_TRUE(report.run) << report.err;
  EXPECT_EQ(report.options.report, 12);
  EXPECT_EQ(report.options.pdf, "r.pdf");
  const ParsedCommandLine run = Parse({"--port", "/dev/pts/3", "--no-history"});
  ASSERT_TRUE(run.run) << run.err;
  EXPECT_TRUE(run.options.no_history);
}

// An id that is no record id is named back, never read as another number (the largest one).
TEST(HistoryOptions, AReportIdOutOfRangeIsAUsageErrorNamingIt) {
  for (const char* id : {"99999999999999999999", "9223372036854775808", "0", "-1", "12x", " 12", "+3", "0x10"}) {
    const ParsedCommandLine p = Parse({"--report", id, "--html", "r.html"});
    EXPECT_FALSE(p.run) << id;
    EXPECT_EQ(p.exit_status, ToInt(ExitStatus::kUsage)) << id;
    ASSERT_TRUE(p.error) << id;
    EXPECT_EQ(p.error->id, kStrArgBadValue) << p.err;
    EXPECT_EQ(p.error->values, (std::vector<std::string>{"--report", id})) << p.err;
  }
  const ParsedCommandLine largest = Parse({"--report", "9223372036854775807", "--html", "r.html"});
  ASSERT_TRUE(largest.run) << largest.err;
  EXPECT_EQ(largest.options.report, 9223372036854775807);
}

TEST(HistoryOptions, RefusesWhatCannotGoTogether) {
  const std::vector<std::vector<std::string>> cases = {
      {"--serial", "40012345"},                         // a filter without --history
      {"--since", "2026-12-17"},
      {"--csv"},
      {"--history", "--csv", "--json"},
      {"--history", "--serial", "4001234G"},            // not hex
      {"--history", "--serial", "400123450"},           // more than 32 bits
      {"--history", "--serial", ""},
      {"--history", "--no-history"},
      {"--history", "--all"},
      {"--history", "--report", "1", "--html", "r.html"},
      {"--report", "1"},                                 // no file
      {"--report", "1", "--html", "a", "--pdf", "b"},
      {"--html", "a"},                                   // no record
      {"--report", "x", "--html", "a"},
      {"--report", "1", "--html", ""},
      {"--history-db", "h", "--no-history"},
      {"--history-db", ""},
  };
  for (const std::vector<std::string>& args : cases) {
    const ParsedCommandLine p = Parse(args);
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_FALSE(p.run) << line;
    EXPECT_EQ(p.exit_status, ToInt(ExitStatus::kUsage)) << line;
    EXPECT_FALSE(p.err.empty()) << line;
  }
}

}  // namespace
}  // namespace vlx::cli
