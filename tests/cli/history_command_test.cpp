// The history on the command line in one process: a single run leaves its record, which the
// listing shows and the report writes; and what a build without the factory database or the
// PDF writer says instead of doing it silently.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/exit_status.h"
#if !defined(_WIN32)
#include "cli/pdf_report.h"
#endif
#include "support/cli_rig.h"
#include "tests/common/temp_folder.h"
#include "update/string_ids.h"

namespace vlx::cli_test {
namespace {

std::filesystem::path Native(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string ReadText(const std::string& utf8_path) {
  std::ifstream file(Native(utf8_path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class HistoryCommandTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
  // A folder named as a Japanese user's would be: the file reaches the system by its own name.
  std::string db_ = folder_.Join("利用者/history.sqlite3");
  CommandRig rig_;
};

TEST_F(HistoryCommandTest, ARunLeavesARecordThatListsAndReports) {
  const CommandResult run = rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_});
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const CommandResult listed = rig_.Run({"--history", "--history-db", db_, "--json"});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  ASSERT_EQ(listed.out_lines.size(), 1u) << listed.out;
  const nlohmann::json record = nlohmann::json::parse(listed.out_lines[0]);
  EXPECT_EQ(record["outcome"], "succeeded");
  EXPECT_EQ(record["serial_number"], 0x40012345u);
  EXPECT_EQ(record["program"], "vlx880gw-update");
  const std::string id = std::to_string(record["id"].get<std::int64_t>());

  // Filters: the unit's serial number selects it, another's and a later day do not.
  const struct {
    std::vector<std::string> filter;
    std::size_t lines;
  } filters[] = {{{"--serial", "40012345"}, 1}, {{"--serial", "40012346"}, 0}, {{"--since", "2999-01-01"}, 0}};
  for (const auto& f : filters) {
    std::vector<std::string> args{"--history", "--history-db", db_, "--json"};
    args.insert(args.end(), f.filter.begin(), f.filter.end());
    const CommandResult r = rig_.Run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out_lines.size(), f.lines) << f.filter[0] << " " << f.filter[1];
  }

  const std::string html = folder_.Join("利用者/report.html");
  const CommandResult page = rig_.Run({"--history-db", db_, "--report", id, "--html", html});
  ASSERT_EQ(page.exit_status, 0) << page.err;
  const std::string text = ReadText(html);
  EXPECT_NE(text.find("<html"), std::string::npos);
  EXPECT_NE(text.find("40012345"), std::string::npos) << "the unit's serial number is on the page";

  const CommandResult missing = rig_.Run({"--history-db", db_, "--report", "999", "--html", html});
  EXPECT_EQ(missing.exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_NE(missing.err.find(BuiltInText(kStrHistoryNoRecord)), std::string::npos) << missing.err;
}

#if defined(_WIN32)
// No PDF writer on Windows: said, with the way to an HTML report, and no file left behind.
TEST_F(HistoryCommandTest, APdfReportIsRefusedWithTheWayToHtml) {
  ASSERT_EQ(rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_}).exit_status, 0);
  const std::string pdf = folder_.Join("report.pdf");
  const CommandResult r = rig_.Run({"--history-db", db_, "--report", "1", "--pdf", pdf});
  EXPECT_EQ(r.exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_NE(r.err.find("--pdf: " + BuiltInText(kStrReportNoPdfInWindows)), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Native(pdf)));
}
#endif

#if !defined(_WIN32)
// The PDF is the report program's, found beside the updater's own folder: where it is not
// installed, that is said with its path and the way to an HTML report, and no file is left.
TEST_F(HistoryCommandTest, APdfReportWithoutItsProgramSaysWhatIsMissing) {
  ASSERT_EQ(rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_}).exit_status, 0);
  const std::string pdf = folder_.Join("report.pdf");
  const CommandResult r = rig_.Run({"--history-db", db_, "--report", "1", "--pdf", pdf});
  EXPECT_EQ(r.exit_status, ToInt(cli::ExitStatus::kUsage));
  const std::string program = cli::ReportProgramPath("/opt/vlx880gw/bin");
  EXPECT_NE(program.find("/vlx880gw-report-pdf"), std::string::npos) << program;
  EXPECT_NE(r.err.find(program + " (errno 2: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(BuiltInText(kStrReportProgramMissing)), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Native(pdf)));
}
#endif

#if !defined(VLX_FACTORY_DATABASE)
// Without a factory database, --history-url is said to do nothing: a listing from it is
// refused (this computer's records would pass for the line's), and a run goes on and keeps
// its record here.
TEST_F(HistoryCommandTest, AFactoryDatabaseIsSaidToBeUnavailable) {
  const std::string url = "postgresql://line@factory/history";
  const std::string said = "--history-url: " + BuiltInText(kStrFactoryNotInWindows);

  const CommandResult run = rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_, "--history-url", url});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;

  const CommandResult listed = rig_.Run({"--history", "--history-db", db_, "--history-url", url});
  EXPECT_EQ(listed.exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_NE(listed.err.find(said), std::string::npos) << listed.err;
  EXPECT_TRUE(listed.out.empty()) << listed.out;

  const CommandResult local = rig_.Run({"--history", "--history-db", db_, "--json"});
  EXPECT_EQ(local.out_lines.size(), 1u) << "the run's record stayed local";
}
#endif

}  // namespace
}  // namespace vlx::cli_test
