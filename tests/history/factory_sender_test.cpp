#include "history/factory_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "history/factory_database.h"
#include "resources/resource_reader.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/memory_record_queue.h"
#include "tests/history/support/sample_record.h"
#include "tests/history/support/server_uids.h"
#include "tests/history/support/postgres_server.h"
#include "tests/history/support/silent_server.h"

namespace vlx {
namespace {

using test::EnglishTexts;
using test::ServerUids;

using namespace std::chrono_literals;
using test::MemoryRecordQueue;
using test::SampleRecord;

// Long enough for any machine to finish a handful of inserts; the tests wait for the event,
// never for the time.
constexpr auto kEventLimit = 30s;

std::unique_ptr<FactoryDatabase> ConnectTo(const std::string& url) {
  std::string problem;
  std::unique_ptr<FactoryDatabase> database = FactoryDatabase::Connect(url, EnglishTexts(), problem);
  EXPECT_NE(database, nullptr) << problem;
  return database;
}

std::vector<std::string> Uids(const std::vector<HistoryRecord>& records) {
  std::vector<std::string> uids;
  for (const HistoryRecord& r : records) uids.push_back(r.uid);
  return uids;
}

TEST(FactorySendUnsent, SendsTheQueueInBatchesAndMarksWhatArrived) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("batches", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  MemoryRecordQueue queue;
  std::vector<HistoryRecord> appended;
  for (int n = 0; n < 5; ++n) appended.push_back(queue.Append(SampleRecord(n)));

  const FactorySendResult result = SendUnsent(queue, *database, 2);
  EXPECT_EQ(result.problem, "");
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.sent, 5u);
  EXPECT_EQ(queue.unsent_count(), 0u);
  EXPECT_EQ(ServerUids(url), Uids(appended));

  const FactorySendResult again = SendUnsent(queue, *database, 2);
  EXPECT_TRUE(again.complete);
  EXPECT_EQ(again.sent, 0u);
}

// The server has the batch but the local mark fails: the records are sent again next time
// and the server still keeps each once.
TEST(FactorySendUnsent, ALostMarkSendsAgainAndTheServerKeepsOne) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("lost_mark", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  MemoryRecordQueue queue;
  std::vector<HistoryRecord> appended;
  for (int n = 0; n < 3; ++n) appended.push_back(queue.Append(SampleRecord(n)));
  queue.FailMarks(1);

  const FactorySendResult failed = SendUnsent(queue, *database, 10);
  EXPECT_FALSE(failed.complete);
  EXPECT_EQ(failed.sent, 0u);
  EXPECT_NE(failed.problem, "");
  EXPECT_EQ(queue.unsent_count(), 3u) << "nothing counts as sent without its mark";

  const FactorySendResult retried = SendUnsent(queue, *database, 10);
  EXPECT_TRUE(retried.complete) << retried.problem;
  EXPECT_EQ(retried.sent, 3u);
  EXPECT_EQ(ServerUids(url), Uids(appended));
}

// The server goes down in the middle of a station's day and comes back: what was appended
// meanwhile waits in the queue, and the next pass delivers exactly that.
TEST(FactorySendUnsent, AServerStoppedMidRunGetsExactlyTheMissingRecordsWhenBack) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("stopped_mid_run", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  MemoryRecordQueue queue;
  std::vector<HistoryRecord> appended;
  for (int n = 0; n < 2; ++n) appended.push_back(queue.Append(SampleRecord(n)));
  ASSERT_EQ(SendUnsent(queue, *database).sent, 2u);

  ASSERT_TRUE(server->Stop(problem)) << problem;
  for (int n = 2; n < 5; ++n) appended.push_back(queue.Append(SampleRecord(n)));
  const FactorySendResult while_down = SendUnsent(queue, *database);
  EXPECT_EQ(while_down.sent, 0u);
  EXPECT_NE(while_down.problem.find("stay in the local history"), std::string::npos) << while_down.problem;
  EXPECT_FALSE(database->connected());
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr);
  EXPECT_EQ(queue.unsent_count(), 3u);

  ASSERT_TRUE(server->Start(problem)) << problem;
  database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  const FactorySendResult back = SendUnsent(queue, *database);
  EXPECT_EQ(back.problem, "");
  EXPECT_EQ(back.sent, 3u);
  EXPECT_EQ(ServerUids(url), Uids(appended));
}

// The programs' way: a sender per run on its own thread, woken after each append. A record
// appended while the server is down stays queued through the end of that run and reaches the
// server in the next run.
TEST(FactorySender, DeliversInTheBackgroundAndLeavesWhatItCannotSendForTheNextRun) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("background", problem);
  ASSERT_NE(url, "") << problem;
  RealClock clock;  // only bounds Finish(), which returns as soon as the thread has ended
  MemoryRecordQueue queue;
  std::vector<HistoryRecord> appended;
  appended.push_back(queue.Append(SampleRecord(0)));  // left by an earlier run

  {
    const std::unique_ptr<FactorySender> sender = StartFactorySync(queue, url, EnglishTexts(), clock, problem);
    ASSERT_NE(sender, nullptr) << problem;
    ASSERT_TRUE(queue.WaitAllMarked(kEventLimit)) << "the first pass sends what earlier runs left";
    appended.push_back(queue.Append(SampleRecord(1)));
    sender->TrySoon();
    ASSERT_TRUE(queue.WaitAllMarked(kEventLimit));

    ASSERT_TRUE(server->Stop(problem)) << problem;
    for (int n = 2; n < 4; ++n) {
      appended.push_back(queue.Append(SampleRecord(n)));
      sender->TrySoon();
    }
    EXPECT_TRUE(sender->Finish(kFactoryExitWaitMs)) << "a refused connection ends the pass at once";
    EXPECT_EQ(sender->sent(), 2);
    EXPECT_EQ(queue.unsent_count(), 2u);
    const std::vector<std::string> problems = sender->TakeProblems();
    ASSERT_FALSE(problems.empty());
    for (const std::string& p : problems) EXPECT_NE(p.find("factory database at "), std::string::npos) << p;
    EXPECT_TRUE(sender->TakeProblems().empty()) << "each problem is handed over once";
  }

  ASSERT_TRUE(server->Start(problem)) << problem;
  const std::unique_ptr<FactorySender> next_run = StartFactorySync(queue, url, EnglishTexts(), clock, problem);
  ASSERT_NE(next_run, nullptr) << problem;
  ASSERT_TRUE(queue.WaitAllMarked(kEventLimit));
  EXPECT_TRUE(next_run->Finish(kFactoryExitWaitMs));
  EXPECT_EQ(next_run->sent(), 2);
  EXPECT_TRUE(next_run->TakeProblems().empty());
  EXPECT_EQ(ServerUids(url), Uids(appended));
}

// A server that takes the connection and never answers (a cut network): neither the append's
// request nor the program's exit waits for it beyond the bounded exit wait, and the record
// stays queued.
TEST(FactorySender, AnUnansweringServerCostsTheProgramAtMostTheExitWait) {
  test::SilentServer silent;
  ASSERT_TRUE(silent.listening());
  FakeClock clock(1000);
  MemoryRecordQueue queue;
  queue.Append(SampleRecord(0));
  // The program's texts, which go with the program while the thread is still stuck.
  std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  std::string problem;
  std::unique_ptr<FactorySender> sender = StartFactorySync(queue, silent.url(), *texts, clock, problem);
  ASSERT_NE(sender, nullptr) << problem;
  ASSERT_TRUE(silent.WaitForCaller(kEventLimit)) << "the sender's first pass is under way";

  queue.Append(SampleRecord(1));
  sender->TrySoon();  // returns at once although the sender is stuck
  const std::int64_t exit_began = clock.Milliseconds();
  EXPECT_FALSE(sender->Finish(kFactoryExitWaitMs)) << "the thread is still waiting on the server";
  const std::int64_t waited = clock.Milliseconds() - exit_began;
  EXPECT_GE(waited, kFactoryExitWaitMs);
  EXPECT_LE(waited, kFactoryExitWaitMs + 50);
  EXPECT_EQ(queue.unsent_count(), 2u);
  EXPECT_FALSE(sender->Finish(kFactoryExitWaitMs)) << "a second call gives the first answer";
  sender.reset();  // the queue and the texts may go now, while the thread is still stuck
  texts.reset();
  // The server going away wakes the thread, whose failed pass words its problem without them.
}

TEST(FactorySender, StartsOnlyOnAUsableUrl) {
  FakeClock clock;
  MemoryRecordQueue queue;
  std::string problem;
  EXPECT_EQ(StartFactorySync(queue, "postgresql://station:s3cr3t@db.example/line3", EnglishTexts(), clock, problem), nullptr);
  EXPECT_NE(problem.find("~/.pgpass"), std::string::npos) << problem;
  EXPECT_EQ(StartFactorySync(queue, "db.example", EnglishTexts(), clock, problem), nullptr);
  EXPECT_NE(problem.find("not a postgresql:// URL"), std::string::npos) << problem;
}

}  // namespace
}  // namespace vlx
