// The programs' path to the factory database: a record appended through the forwarding
// recorder is kept by the local store first and reaches the server from the store's queue;
// one appended while the server is down goes with the next run; the settings file names the
// server.
#include "history/factory_sender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "history/factory_database.h"
#include "history/factory_settings.h"
#include "history/history_store.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/sample_record.h"
#include "tests/history/support/server_uids.h"
#include "tests/history/support/postgres_server.h"

namespace vlx {
namespace {

using test::EnglishTexts;
using test::ServerUids;

TEST(FactoryForwarding, TheLocalStoreIsTheQueueAcrossRuns) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("forwarding", problem);
  ASSERT_NE(url, "") << problem;
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  test::TempFolder folder;
  const std::string path = (folder.path() / "history.sqlite3").string();
  RealClock clock;

  // A run while the server is down: the record stays in the local store.
  ASSERT_TRUE(server->Stop(problem)) << problem;
  std::string first_uid;
  {
    HistoryStore store(path, *texts);
    std::unique_ptr<FactorySender> sender = StartFactorySync(store, url, EnglishTexts(), clock, problem);
    ASSERT_NE(sender, nullptr) << problem;
    FactoryForwardingRecorder recorder(store, *sender);
    const HistoryAppendResult kept = recorder.Append(test::SampleRecord(1));
    ASSERT_TRUE(kept.stored) << kept.problem;
    sender->Finish(kFactoryExitWaitMs);
    EXPECT_FALSE(sender->TakeProblems().empty()) << "a server that is down is said";
    std::string read_problem;
    const std::vector<HistoryRecord> unsent = store.Unsent(10, read_problem);
    ASSERT_EQ(unsent.size(), 1u) << read_problem;
    first_uid = unsent.front().uid;
  }

  // The next run, with the server back: its own record and the waiting one arrive, once each.
  ASSERT_TRUE(server->Start(problem)) << problem;
  HistoryStore store(path, *texts);
  std::unique_ptr<FactorySender> sender = StartFactorySync(store, url, EnglishTexts(), clock, problem);
  ASSERT_NE(sender, nullptr) << problem;
  FactoryForwardingRecorder recorder(store, *sender);
  ASSERT_TRUE(recorder.Append(test::SampleRecord(2)).stored);
  EXPECT_TRUE(sender->Finish(30'000)) << "the sender ends once the queue is empty";
  std::string read_problem;
  EXPECT_TRUE(store.Unsent(10, read_problem).empty()) << read_problem;
  const std::vector<std::string> uids = ServerUids(url);
  ASSERT_EQ(uids.size(), 2u);
  EXPECT_EQ(uids.front(), first_uid);
}

TEST(FactorySettingsFile, NamesTheServerOrNothing) {
  test::TempFolder folder;
  const std::string path = (folder.path() / "history.conf").string();
  EXPECT_EQ(ReadFactorySettings(path, EnglishTexts()).url, "") << "no file: no factory database, no problem";
  EXPECT_EQ(ReadFactorySettings(path, EnglishTexts()).problem, "");
  std::ofstream(path) << "# line 3\nurl=postgresql://station@factory-db/line3\n";
  EXPECT_EQ(ReadFactorySettings(path, EnglishTexts()).url, "postgresql://station@factory-db/line3");
  std::ofstream(path) << std::string(70 * 1024, '#');
  const FactorySettings large = ReadFactorySettings(path, EnglishTexts());
  EXPECT_EQ(large.url, "");
  EXPECT_NE(large.problem.find(path), std::string::npos);
}

}  // namespace
}  // namespace vlx
