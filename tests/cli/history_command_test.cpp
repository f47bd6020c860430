// The history on the command line in one process: a single run leaves its record, which the
// listing shows and the report writes; and what a build without the factory database or the
// PDF writer says instead of doing it silently.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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

void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Each listing and report pointed at what is no history it can read: a sentence, status 2, and
// the file as it was (no rename, no log, no version, no table).
TEST_F(HistoryCommandTest, ReadingLeavesWhatIsNoHistoryAsItIs) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    std::uint32_t sentence;
  } files[] = {
      {"the user's notes", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "serial,note\r\n1,ok\r\n"; },
       kStrHistoryNotAHistory},
      {"another program's database", [](const std::string& p) { Sql(p, "CREATE TABLE notes (id INTEGER, text TEXT)"); },
       kStrHistoryNotAHistory},
      {"a history of a newer schema",
       [](const std::string& p) { Sql(p, "CREATE TABLE records (id INTEGER); PRAGMA user_version=7"); },
       kStrHistoryNewerSchema},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"--history"}, {"--history", "--json"}, {"--history", "--csv"}, {"--report", "1", "--html", "r.html"}};
  for (const auto& f : files) {
    for (const std::vector<std::string>& command : commands) {
      test::TempFolder folder;
      const std::string path = folder.Join("notes.csv");
      f.make(path);
      const std::string bytes = ReadText(path);
      const std::set<std::string> names = Names(folder.path());
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--history-db", path});
      if (args.back() == "r.html") args[3] = folder.Join("r.html");
      const CommandResult r = rig_.Run(args);
      EXPECT_EQ(r.exit_status, ToInt(cli::ExitStatus::kUsage)) << f.name << " " << command[0];
      const std::string sentence = BuiltInText(f.sentence).substr(0, 30);
      EXPECT_NE(r.err.find(sentence), std::string::npos) << f.name << "\n" << r.err;
      EXPECT_EQ(ReadText(path), bytes) << f.name << " " << command.back();
      EXPECT_EQ(Names(folder.path()), names) << f.name << " " << command.back() << ": nothing renamed or made";
    }
  }
  // A path that is no file: refused before it is opened, nothing left beside it.
  const CommandResult folder_path = rig_.Run({"--history", "--history-db", folder_.path().string()});
  EXPECT_EQ(folder_path.exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_NE(folder_path.err.find(BuiltInText(kStrHistoryNotAFile).substr(0, 30)), std::string::npos) << folder_path.err;
}

// A record that no program writes (a hand-edited file, a role that may INSERT on the server):
// every listing still lists it, with what it holds shown as stored, and the table tells the
// truth about the run's warnings.
TEST_F(HistoryCommandTest, ARecordNoProgramWritesBreaksNoListing) {
  ASSERT_EQ(rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_}).exit_status, 0);
  ASSERT_EQ(rig_.Run({"--dir", CommandRig::kDir, "--history-db", db_}).exit_status, 0);
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  Sql(db_, "UPDATE records SET warnings = '" + deep + "', serial_number = 4294967296, time_utc = "
           "'2026-12-17' || char(27) || '[2J' WHERE id = 1");
  Sql(db_, R"(UPDATE records SET warnings = '[{"kind":"a"},{"kind":"may_run_old_firmware"}]' WHERE id = 2)");

  const CommandResult json = rig_.Run({"--history", "--history-db", db_, "--json"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  ASSERT_EQ(json.out_lines.size(), 2u);
  const nlohmann::json first = nlohmann::json::parse(json.out_lines[0]);
  EXPECT_EQ(first["warnings"][0], deep) << "shown as the text it is";
  EXPECT_EQ(first["serial_number"], 4294967296ll) << "as stored, never 0";

  const CommandResult csv = rig_.Run({"--history", "--history-db", db_, "--csv"});
  ASSERT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_NE(csv.out.find(",4294967296,"), std::string::npos);
  EXPECT_NE(csv.out.find(",#40012345,"), std::string::npos) << "the second record's serial, kept as text";

  const CommandResult table = rig_.Run({"--history", "--history-db", db_});
  ASSERT_EQ(table.exit_status, 0) << table.err;
  ASSERT_EQ(table.out_lines.size(), 3u) << table.out;
  EXPECT_EQ(table.out.find('\x1b'), std::string::npos) << "the time column is filtered too";
  EXPECT_NE(table.out_lines[1].find("4294967296"), std::string::npos) << table.out_lines[1];
  EXPECT_EQ(table.out_lines[1].find("00000000"), std::string::npos);
  EXPECT_NE(table.out_lines[2].find("40012345"), std::string::npos);
  std::string outcome = BuiltInText(kStrHistoryWarnings);
  outcome.replace(outcome.find("%1"), 2, "succeeded");
  outcome.replace(outcome.find("%2"), 2, "2");
  EXPECT_NE(table.out_lines[2].find(outcome), std::string::npos) << table.out_lines[2];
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
