// The history as every program sets it up: the store or none, the factory database named on
// the command line or in the settings file, the problems said once, and the records that wait
// for the factory database: how many, since when and why, until they are sent.
#include "history/history_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "history/history_store.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/sample_record.h"
#if defined(VLX_FACTORY_DATABASE)
#include "tests/history/support/postgres_server.h"
#endif

namespace vlx {
namespace {

using namespace std::chrono_literals;
using test::EnglishTexts;

TEST(HistorySetup, WithoutAFactoryDatabaseRecordsAreKeptAndNothingWaits) {
  test::TempFolder folder;
  RealClock clock;
  HistorySetup setup(HistorySetupOptions{folder.Join("history.sqlite3"), {}, {}, {folder.Join("none.conf")}, {}},
                     EnglishTexts(), clock);
  EXPECT_TRUE(setup.Recorder().Append(test::SampleRecord(1)).stored);
  EXPECT_FALSE(setup.forwarding());
  EXPECT_EQ(setup.Backlog(), std::nullopt) << "nothing is sent, so nothing waits";
  EXPECT_TRUE(setup.TakeProblems().empty());
}

TEST(HistorySetup, NoHistoryKeepsNothingAndSendsNothing) {
  RealClock clock;
  HistorySetup setup(HistorySetupOptions{{}, std::string("postgresql://station@factory-db/line3"), "--history-url", {}, {}},
                     EnglishTexts(), clock);
  EXPECT_FALSE(setup.Recorder().Append(test::SampleRecord(1)).stored);
  EXPECT_FALSE(setup.forwarding());
  EXPECT_EQ(setup.Backlog(), std::nullopt);
}

TEST(HistorySetup, AUrlThatCannotBeUsedIsSaidOnceUnderItsOptionsName) {
  test::TempFolder folder;
  RealClock clock;
  HistorySetup setup(HistorySetupOptions{folder.Join("history.sqlite3"), std::string("postgresql://station:secret@db/x"),
                                         "--history-url", {}, {}},
                     EnglishTexts(), clock);
  const std::vector<std::string> problems = setup.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("--history-url: ", 0), 0u) << problems[0];
  EXPECT_TRUE(setup.TakeProblems().empty());
  EXPECT_FALSE(setup.forwarding());
  EXPECT_TRUE(setup.Recorder().Append(test::SampleRecord(1)).stored) << "the local history goes on";
}

TEST(HistoryStore, CountsTheRecordsThatWaitAndTheOldestOnesTime) {
  test::TempFolder folder;
  HistoryStore store(folder.Join("history.sqlite3"), EnglishTexts());
  EXPECT_EQ(store.CountUnsent(), (UnsentCount{0, ""})) << "no file yet: none waits, and none is made";
  const HistoryAppendResult first = store.Append(test::SampleRecord(3));
  ASSERT_TRUE(store.Append(test::SampleRecord(1)).stored);
  EXPECT_EQ(store.CountUnsent(), (UnsentCount{2, test::SampleRecord(3).time_utc})) << "the oldest kept, by id";
  std::string problem;
  const std::int64_t ids[] = {first.id};
  ASSERT_TRUE(store.MarkSent(ids, problem)) << problem;
  EXPECT_EQ(store.CountUnsent(), (UnsentCount{1, test::SampleRecord(1).time_utc}));
}

#if defined(VLX_FACTORY_DATABASE)
// Polls the backlog until `done` holds, for up to the limit (the sender works on its thread).
template <typename Done>
std::optional<FactoryBacklog> WaitForBacklog(HistorySetup& setup, Done done) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  std::optional<FactoryBacklog> backlog;
  while (std::chrono::steady_clock::now() < until) {
    backlog = setup.Backlog();
    if (backlog && done(*backlog)) return backlog;
    std::this_thread::sleep_for(10ms);
  }
  return backlog;
}

TEST(HistorySetup, TheBacklogSaysHowManyWaitSinceWhenAndWhyUntilTheyAreSent) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("backlog", problem);
  ASSERT_NE(url, "") << problem;
  test::TempFolder folder;
  RealClock clock;
  ASSERT_TRUE(server->Stop(problem)) << problem;
  HistorySetup setup(HistorySetupOptions{folder.Join("history.sqlite3"), url, "--history-url", {}, {}}, EnglishTexts(),
                     clock);
  ASSERT_TRUE(setup.forwarding());
  ASSERT_TRUE(setup.Recorder().Append(test::SampleRecord(2)).stored);
  ASSERT_TRUE(setup.Recorder().Append(test::SampleRecord(1)).stored);

  std::optional<FactoryBacklog> backlog =
      WaitForBacklog(setup, [](const FactoryBacklog& b) { return !b.reason.empty(); });
  ASSERT_TRUE(backlog.has_value());
  EXPECT_EQ(backlog->count, 2);
  EXPECT_EQ(backlog->oldest_utc, test::SampleRecord(2).time_utc);
  EXPECT_NE(backlog->reason.find("factory database at "), std::string::npos) << backlog->reason;
  EXPECT_FALSE(setup.TakeProblems().empty()) << "the reason is said for the log too";

  ASSERT_TRUE(server->Start(problem)) << problem;
  ASSERT_TRUE(setup.Recorder().Append(test::SampleRecord(3)).stored);  // which asks for a pass
  backlog = WaitForBacklog(setup, [](const FactoryBacklog& b) { return b.count == 0; });
  ASSERT_TRUE(backlog.has_value());
  EXPECT_EQ(backlog->count, 0) << "sent: the line goes away";
  EXPECT_EQ(backlog->reason, "");
}
#endif

}  // namespace
}  // namespace vlx
