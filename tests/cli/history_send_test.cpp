// The records that wait for the factory database, on the command line against a real server:
// --history-send sends them now and says how many went, with an exit status for those that
// could not; a listing of the factory database first sends this computer's, so that it is
// complete.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "history/factory_database.h"
#include "history/history_store.h"
#include "resources/resource_reader.h"
#include "support/cli_rig.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/postgres_server.h"
#include "tests/history/support/sample_record.h"
#include "update/string_ids.h"

namespace vlx::cli_test {
namespace {

class HistorySendTest : public ::testing::Test {
 protected:
  // Records kept by earlier runs that could not reach the server.
  void AppendWaiting(int count) {
    const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
    HistoryStore store(db_, *texts);
    for (int n = 0; n < count; ++n) ASSERT_TRUE(store.Append(test::SampleRecord(n)).stored);
  }
  std::size_t Waiting() {
    const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
    HistoryStore store(db_, *texts);
    std::string problem;
    return store.Unsent(1000, problem).size();
  }

  // The local listing's marks, oldest record first.
  std::vector<bool> Marks() {
    const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
    HistoryStore store(db_, *texts);
    std::vector<bool> marks;
    std::string problem;
    std::string remark;
    EXPECT_TRUE(store.ReadMarked({}, [&](HistoryRecord&&, bool waiting) { marks.push_back(waiting); }, problem, remark))
        << problem;
    return marks;
  }

  test::TempFolder folder_;
  std::string db_ = folder_.Join("history.sqlite3");
  CommandRig rig_;
};

TEST_F(HistorySendTest, SendsWhatWaitsAndSaysHowManyWent) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("cli_send", problem);
  ASSERT_NE(url, "") << problem;
  AppendWaiting(3);
  EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));

  const CommandResult sent = rig_.Run({"--history-send", "--history-db", db_, "--history-url", url});
  EXPECT_EQ(sent.exit_status, 0) << sent.err;
  EXPECT_EQ(sent.err, "");
  ASSERT_EQ(sent.out_lines.size(), 1u) << sent.out;
  EXPECT_EQ(sent.out_lines[0].rfind("3", 0), 0u) << "the count first: " << sent.out;
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false})) << "the local listing's marks follow";
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  EXPECT_EQ(ReadFactoryHistory(url, {}, *texts, problem).size(), 3u) << problem;

  const CommandResult again = rig_.Run({"--history-send", "--history-db", db_, "--history-url", url});
  EXPECT_EQ(again.exit_status, 0) << again.err;
  EXPECT_NE(again.out.find(BuiltInText(kStrHistoryNoneWait).substr(0, 12)), std::string::npos) << again.out;
}

TEST_F(HistorySendTest, WhatCannotGoIsSaidWithItsOwnExitStatus) {
  AppendWaiting(2);
  test::TempFolder nowhere;
  const std::string unreachable = "postgresql://vlx@/postgres?host=" + nowhere.path().string();
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--history-send", "--history-db", db_, "--history-url", unreachable}, ToInt(cli::ExitStatus::kRecordsWait)},
      {{"--history-send", "--history-db", db_}, ToInt(cli::ExitStatus::kUsage)},  // no factory database named
      {{"--history-send", "--history-db", db_, "--history-url", "postgresql://a:pw@db/x"},
       ToInt(cli::ExitStatus::kUsage)},
  };
  for (const Case& c : cases) {
    const CommandResult r = rig_.Run(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_NE(r.err, "") << "why is said";
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Waiting(), 2u) << "nothing marked that did not arrive";
  const CommandResult usage = rig_.Run({"--history-send", "--history", "--history-db", db_});
  EXPECT_EQ(usage.exit_status, ToInt(cli::ExitStatus::kUsage));
}

// A station lists the line's history: its own records that could not be sent before are sent
// first and appear in the listing.
TEST_F(HistorySendTest, AFactoryListingFirstSendsWhatWaits) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("cli_list_sends", problem);
  ASSERT_NE(url, "") << problem;
  AppendWaiting(2);

  const CommandResult listed = rig_.Run({"--history", "--json", "--history-db", db_, "--history-url", url});
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  ASSERT_EQ(listed.out_lines.size(), 2u) << listed.out << listed.err;
  EXPECT_EQ(nlohmann::json::parse(listed.out_lines[0])["program"], "vlx880gw-update");
  EXPECT_EQ(Waiting(), 0u);
}

}  // namespace
}  // namespace vlx::cli_test
