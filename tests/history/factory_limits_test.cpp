// Every wait on the factory database ends: a table another session holds locked, a server that
// takes the connection and never answers (one limit for every server the URL names); and what
// the server says reaches a person on one line, worded for what the program was doing.
#include "history/factory_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/common/temp_folder.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/postgres_server.h"
#include "tests/history/support/sample_record.h"
#include "tests/history/support/server_session.h"
#include "tests/history/support/silent_server.h"

namespace vlx {
namespace {

using namespace std::chrono_literals;
using test::EnglishTexts;
using test::ServerSession;
using test::SilentServer;
using Steady = std::chrono::steady_clock;

// Far beyond every limit the tests set, far below forever.
constexpr auto kNeverThisLong = 20s;

bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Another session holds the table the way maintenance and a forgotten transaction do: the
// listing and the send give up at the lock limit and say why.
TEST(FactoryLimits, ALockedTableEndsTheWaitAtTheLockLimit) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("locked_table", problem);
  ASSERT_NE(url, "") << problem;
  FactoryLimits limits;
  limits.lock_ms = 300;
  auto sender = FactoryDatabase::Connect(url, EnglishTexts(), problem, FactoryUse::kSend, limits);
  ASSERT_NE(sender, nullptr) << problem;

  struct Case {
    const char* lock;  // what the other session holds
    FactoryUse use;
  };
  const Case cases[] = {
      {"ACCESS EXCLUSIVE", FactoryUse::kList},  // VACUUM FULL, ALTER TABLE
      {"ACCESS EXCLUSIVE", FactoryUse::kSend},
      {"SHARE", FactoryUse::kSend},  // CREATE INDEX
  };
  for (const Case& c : cases) {
    ServerSession other(url);
    ASSERT_EQ(other.Run(std::string("BEGIN; LOCK TABLE vlx880gw_history IN ") + c.lock + " MODE"), "");
    const Steady::time_point began = Steady::now();
    bool done = false;
    if (c.use == FactoryUse::kList) {
      std::unique_ptr<FactoryDatabase> reader =
          FactoryDatabase::Connect(url, EnglishTexts(), problem, FactoryUse::kList, limits);
      ASSERT_NE(reader, nullptr) << "the catalog is read without the table's lock: " << problem;
      done = reader->Read({}, [](const HistoryRecord&) { return true; }, problem);
    } else {
      HistoryRecord record = test::SampleRecord(1);
      record.uid = std::string("locked-") + c.lock;
      done = sender->Send({&record, 1}, problem);
    }
    EXPECT_LT(Steady::now() - began, kNeverThisLong) << c.lock;
    EXPECT_FALSE(done) << c.lock;
    EXPECT_NE(problem.find("stayed locked by another session for 0.3 s"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("stay in the local history") != std::string::npos, c.use == FactoryUse::kSend) << problem;
    ASSERT_EQ(other.Run("ROLLBACK"), "");
  }
  // The lock gone, the same connection goes on.
  HistoryRecord record = test::SampleRecord(2);
  record.uid = "after-the-lock";
  EXPECT_TRUE(sender->Send({&record, 1}, problem)) << problem;
}

// A server that takes the connection and never answers (a loopback port of the test's own),
// alone and three times over in one URL: one connection limit covers them all.
TEST(FactoryLimits, ASilentServerCostsOneLimitHoweverManyServersTheUrlNames) {
  SilentServer first(SilentServer::Transport::kTcpLoopback);
  SilentServer second(SilentServer::Transport::kTcpLoopback);
  SilentServer third(SilentServer::Transport::kTcpLoopback);
  ASSERT_TRUE(first.listening() && second.listening() && third.listening());
  struct Case {
    std::string url;
    std::int32_t limit_seconds;
  };
  const Case cases[] = {
      {first.url(), 2},
      {"postgresql://vlx@" + first.address() + "," + second.address() + "," + third.address() + "/postgres", 4},
  };
  for (const Case& c : cases) {
    FactoryLimits limits;
    limits.connect_seconds = c.limit_seconds;
    std::string problem;
    const Steady::time_point began = Steady::now();
    EXPECT_TRUE(ReadFactoryHistory(c.url, {}, EnglishTexts(), problem, limits).empty());
    const auto waited = Steady::now() - began;
    EXPECT_LT(waited, std::chrono::seconds(c.limit_seconds) + 1500ms) << c.url;
    EXPECT_NE(problem.find("did not answer within " + std::to_string(c.limit_seconds) + " s"), std::string::npos)
        << problem;
    EXPECT_FALSE(HasControlCharacter(problem)) << problem;
  }
}

// libpq's messages run over lines and indent with tabs; a sentence takes them on one line.
TEST(FactoryMessages, ServerMessagesReachAPersonOnOneLine) {
  struct Case {
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {"connection to server on socket \"/run/x/.s.PGSQL.5432\" failed: No such file or directory\n"
       "\tIs the server running locally and accepting connections on that socket?\n",
       "connection to server on socket \"/run/x/.s.PGSQL.5432\" failed: No such file or directory Is the server "
       "running locally and accepting connections on that socket?"},
      {"ERROR:  permission denied for table vlx880gw_history\r\n", "ERROR: permission denied for table vlx880gw_history"},
      {"timeout expired.\n", "timeout expired"},
      {"a\x1b[2Jb\x7f", "a [2Jb"},
      {"\n\t \n", "no reason given"},
      {"", "no reason given"},
  };
  for (const Case& c : cases) EXPECT_EQ(FactoryReasonText(c.message, EnglishTexts()), c.line) << c.message;
}

// The same unreachable server as a sender and as a listing meet it: one line each, and only
// the sender's says where the records wait; a listing sends nothing and never says it will.
TEST(FactoryMessages, AnUnreachableServerIsSaidForWhatTheProgramWasDoing) {
  test::TempFolder empty;
  const std::string url = "postgresql://vlx@/postgres?host=" + empty.path().string();
  std::string sending;
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), sending, FactoryUse::kSend), nullptr);
  std::string listing;
  EXPECT_TRUE(ReadFactoryHistory(url, {}, EnglishTexts(), listing).empty());
  for (const std::string& problem : {sending, listing}) {
    EXPECT_NE(problem.find("cannot be reached (connection to server on socket"), std::string::npos) << problem;
    EXPECT_NE(problem.find("No such file or directory Is the server running"), std::string::npos) << problem;
    EXPECT_FALSE(HasControlCharacter(problem)) << problem;
  }
  EXPECT_NE(sending.find("stay in the local history"), std::string::npos) << sending;
  EXPECT_EQ(listing.find("sent"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("next time"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vlx
