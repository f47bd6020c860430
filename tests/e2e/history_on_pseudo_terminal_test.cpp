// The update history end to end: the built vlx880gw-update against vlx880gw-sim on a
// pseudo-terminal appends one record per run (none with --no-history), lists it, and writes
// the record's report, read back from the PDF with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_programs.h"

namespace vlx::e2e {
namespace {

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

class HistoryOnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    // Blocks 8 and 9 only: a run of a few seconds.
    WriteFile(folder.path() / "UpDateMng.txt", "#T# <script>alert(1)</script>\r\n#V# 1.0\r\n#D# EU\r\n#S# 8\r\n#E# 10\r\n");
    WriteFile(folder.path() / "VLX880GW_RF_Firm.bin", std::string(32 * 1024, '\x5a'));
    // Whatever record a run makes without --history-db lands in this test's own folder.
    state = folder.path() / "state";
    ASSERT_EQ(setenv("XDG_STATE_HOME", state.c_str(), 1), 0);
  }

  Ran Program(const std::vector<std::string>& argv) {
    Ran ran;
    ChildProcess child;
    if (!child.Start(argv, folder.path() / "p.out", folder.path() / "p.err")) {
      ADD_FAILURE() << "cannot start " << argv.front();
      return ran;
    }
    ran.status = child.Wait(60s).value_or(child.Stop());
    ran.out = ReadWholeFile(folder.path() / "p.out");
    ran.err = ReadWholeFile(folder.path() / "p.err");
    return ran;
  }

  // One update of a simulated unit with serial number 40012345.
  Ran Update(const std::vector<std::string>& extra) {
    ChildProcess sim;
    if (!sim.Start({kSim, "--serial", "0x40012345", "--line-speed", "on"}, folder.path() / "sim.out",
                   folder.path() / "sim.err")) {
      ADD_FAILURE() << "cannot start " << kSim;
      return {};
    }
    const std::optional<std::string> device = FirstLine(folder.path() / "sim.out", sim, 10s);
    if (!device) {
      ADD_FAILURE() << "the simulator named no device: " << ReadWholeFile(folder.path() / "sim.err");
      return {};
    }
    std::vector<std::string> argv{kQuickUpdate, "--dir", folder.path().string(), "--port", *device};
    argv.insert(argv.end(), extra.begin(), extra.end());
    Ran ran = Program(argv);
    sim.Stop();
    return ran;
  }

  TempFolder folder;
  fs::path state;
};

TEST_F(HistoryOnPseudoTerminal, ARunAppendsOneRecordThatListsAndReports) {
  const std::string db = (folder.path() / "h.sqlite3").string();
  const Ran run = Update({"--history-db", db});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(state)) << "--history-db replaces the default file";

  const Ran listed = Program({kUpdate, "--history", "--history-db", db, "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 1u) << listed.out;
  const nlohmann::json record = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(record["outcome"], "succeeded");
  EXPECT_GE(record["code"].get<int>(), 0) << "a success is no failure code";
  EXPECT_EQ(record["serial_number"], 0x40012345);
  EXPECT_EQ(record["region"], "EU");
  EXPECT_EQ(record["title"], "<script>alert(1)</script>");
  EXPECT_EQ(record["first_block"], 8);
  EXPECT_EQ(record["end_block"], 10);
  EXPECT_EQ(record["blocks_verified"], 2);
  EXPECT_EQ(record["program"], "vlx880gw-update");
  EXPECT_EQ(record["image_sha256"].get<std::string>().size(), 64u);
  const std::string id = std::to_string(record["id"].get<std::int64_t>());

  const fs::path html = folder.path() / "report.html";
  const Ran page = Program({kUpdate, "--history-db", db, "--report", id, "--html", html.string()});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string text = ReadWholeFile(html);
  EXPECT_NE(text.find("40012345"), std::string::npos);
  EXPECT_EQ(text.find("<script>"), std::string::npos) << "the title is escaped";
  EXPECT_NE(text.find("<html lang=\"ja\">"), std::string::npos) << "the page names its language";

  // The PDF, as a technician over ssh makes it: no runtime folder, and a platform named that
  // cannot start. The report program draws it offscreen all the same, and says nothing.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept_runtime = runtime != nullptr ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("QT_QPA_PLATFORM", "nonsense", 1);
  const fs::path pdf = folder.path() / "report.pdf";
  const Ran printed = Program({kUpdate, "--history-db", db, "--report", id, "--pdf", pdf.string()});
  unsetenv("QT_QPA_PLATFORM");
  if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.err, "") << "no word of Qt's on standard error";
  const Ran read_back = Program({"/usr/bin/pdftotext", pdf.string(), "-"});
  ASSERT_EQ(read_back.status, 0) << read_back.err;
  EXPECT_NE(read_back.out.find("40012345"), std::string::npos) << read_back.out;
  // The tests' texts are Japanese: the outcome is named in Japanese, never by its token.
  EXPECT_NE(read_back.out.find("成功"), std::string::npos) << read_back.out;
  EXPECT_EQ(read_back.out.find("succeeded"), std::string::npos) << read_back.out;
  const Ran pages = Program({"/usr/bin/pdfinfo", pdf.string()});
  EXPECT_TRUE(std::regex_search(pages.out, std::regex("\nPages: +1\n"))) << pages.out;
}

TEST_F(HistoryOnPseudoTerminal, NoHistoryWritesNoneAndTheDefaultFileIsTheUsersState) {
  const Ran quiet = Update({"--no-history"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_FALSE(fs::exists(state)) << "--no-history writes no record, not even a file";

  const Ran kept = Update({});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_TRUE(fs::exists(state / "vlx880gw" / "history.sqlite3"));
  const Ran listed = Program({kUpdate, "--history", "--json"});
  EXPECT_EQ(Lines(listed.out).size(), 1u) << listed.out << listed.err;
}

// A history that cannot be written is said, and the update's success stands.
TEST_F(HistoryOnPseudoTerminal, AnUnwritableHistoryLeavesTheExitStatus) {
  WriteFile(folder.path() / "plain", "x");
  const std::string db = (folder.path() / "plain" / "h.sqlite3").string();
  const Ran run = Update({"--history-db", db});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(db), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--history-db"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vlx::e2e
