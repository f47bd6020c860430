#include "history/factory_database.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/history/support/english_texts.h"
#include "tests/history/support/sample_record.h"
#include "tests/history/support/postgres_server.h"

namespace vlx {
namespace {

using test::EnglishTexts;
using test::SampleRecord;

// The record as the station keeps it: local id and uid given.
HistoryRecord Stored(int n, std::int64_t id) {
  HistoryRecord r = SampleRecord(n);
  r.id = id;
  r.uid = "station-a-" + std::to_string(id);
  return r;
}

// What the server gives back: its own id in place of the station's.
HistoryRecord WithoutId(HistoryRecord r) {
  r.id = 0;
  return r;
}

std::unique_ptr<FactoryDatabase> ConnectTo(const std::string& url) {
  std::string problem;
  std::unique_ptr<FactoryDatabase> database = FactoryDatabase::Connect(url, EnglishTexts(), problem);
  EXPECT_NE(database, nullptr) << problem;
  return database;
}

TEST(FactoryDatabase, KeepsEveryFieldOfASentRecord) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("every_field", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);

  HistoryRecord full = Stored(1, 7);
  // Text that would break a query if it were ever spliced into one.
  full.title = "RF 'module'); DROP TABLE vlx880gw_history; -- 日本語";
  full.host = "line\\3 \"east\"";
  full.serial_number = 0xFFFFFFFFu;
  full.code = -2147483647 - 1;
  full.duration_ms = 9'000'000'000;
  // A run that never reached a unit: every optional field empty.
  HistoryRecord bare = Stored(2, 8);
  bare.serial_number.reset();
  bare.image_sha256.reset();
  bare.code.reset();
  bare.device.clear();
  bare.outcome = "no_unit";
  const HistoryRecord sent[] = {full, bare};
  ASSERT_TRUE(database->Send(sent, problem)) << problem;

  const std::vector<HistoryRecord> read = database->Read({}, problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_GT(read[0].id, 0) << "the server numbers what it keeps";
  EXPECT_NE(read[0].id, read[1].id);
  EXPECT_EQ(WithoutId(read[0]), WithoutId(full));
  EXPECT_EQ(WithoutId(read[1]), WithoutId(bare));
}

// The mark of a sent record can be lost (the program ended between the send and the mark):
// the record is then sent again, by the same or a new connection, and must be kept once.
TEST(FactoryDatabase, KeepsARecordSentTwiceOnce) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("sent_twice", problem);
  ASSERT_NE(url, "") << problem;
  auto first = ConnectTo(url);
  auto second = ConnectTo(url);
  ASSERT_TRUE(first && second);

  const HistoryRecord a = Stored(1, 1), b = Stored(2, 2), c = Stored(3, 3);
  const HistoryRecord batch1[] = {a, b};
  const HistoryRecord batch2[] = {b, c, c};
  ASSERT_TRUE(first->Send(batch1, problem)) << problem;
  ASSERT_TRUE(second->Send(batch2, problem)) << problem;
  ASSERT_TRUE(first->Send(batch1, problem)) << problem;

  const std::vector<HistoryRecord> read = second->Read({}, problem);
  ASSERT_EQ(read.size(), 3u) << problem;
  EXPECT_EQ(read[0].uid, a.uid);
  EXPECT_EQ(read[1].uid, b.uid);
  EXPECT_EQ(read[2].uid, c.uid);
}

TEST(FactoryDatabase, ReadsBackWithTheListingsFilters) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("filters", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  // Two units, each updated twice, on the 14th and the 16th; sent out of time order.
  std::vector<HistoryRecord> records;
  const struct {
    std::uint32_t serial;
    const char* time;
  } runs[] = {{0x40012345, "2026-12-16T09:00:00.000Z"},
              {0x40012345, "2026-12-14T09:00:00.000Z"},
              {0x40099999, "2026-12-16T10:00:00.000Z"},
              {0x40099999, "2026-12-14T23:59:59.999Z"}};
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    HistoryRecord r = Stored(static_cast<int>(i), static_cast<std::int64_t>(i) + 1);
    r.serial_number = runs[i].serial;
    r.time_utc = runs[i].time;
    records.push_back(r);
  }
  ASSERT_TRUE(database->Send(records, problem)) << problem;

  struct Case {
    FactoryHistoryFilter filter;
    std::vector<std::string> times;  // oldest first
  };
  const Case cases[] = {
      {{}, {"2026-12-14T09:00:00.000Z", "2026-12-14T23:59:59.999Z", "2026-12-16T09:00:00.000Z", "2026-12-16T10:00:00.000Z"}},
      {{0x40012345, ""}, {"2026-12-14T09:00:00.000Z", "2026-12-16T09:00:00.000Z"}},
      {{std::nullopt, "2026-12-15"}, {"2026-12-16T09:00:00.000Z", "2026-12-16T10:00:00.000Z"}},
      {{0x40099999, "2026-12-14"}, {"2026-12-14T23:59:59.999Z", "2026-12-16T10:00:00.000Z"}},
      {{0x40099999, "2026-12-16T10:00"}, {"2026-12-16T10:00:00.000Z"}},
      {{0x40000000, ""}, {}},
      {{std::nullopt, "2026-12-17"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> times;
    for (const HistoryRecord& r : database->Read(c.filter, problem)) times.push_back(r.time_utc);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(times, c.times) << (c.filter.serial_number ? *c.filter.serial_number : 0) << " " << c.filter.since;
  }
  // The one-call form the command line uses.
  const std::vector<HistoryRecord> unit = ReadFactoryHistory(url, {0x40012345, "2026-12-15"}, EnglishTexts(), problem);
  ASSERT_EQ(unit.size(), 1u) << problem;
  EXPECT_EQ(unit[0].time_utc, "2026-12-16T09:00:00.000Z");
}

// A record without a uid could not be told from any other one without a uid: the whole batch
// is refused, so none of it is marked as sent.
TEST(FactoryDatabase, RefusesABatchWithARecordWithoutUid) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("no_uid", problem);
  ASSERT_NE(url, "") << problem;
  auto database = ConnectTo(url);
  ASSERT_NE(database, nullptr);
  HistoryRecord no_uid = Stored(2, 2);
  no_uid.uid.clear();
  const HistoryRecord batch[] = {Stored(1, 1), no_uid};
  EXPECT_FALSE(database->Send(batch, problem));
  EXPECT_NE(problem.find("no unique id"), std::string::npos) << problem;
  EXPECT_TRUE(database->Read({}, problem).empty());
}

TEST(FactoryDatabase, SaysWhichServerCannotBeReachedAndWhatToDo) {
  test::TempFolder empty;
  const std::string url = "postgresql://vlx@/postgres?host=" + empty.path().string();
  std::string problem;
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("factory database at " + empty.path().string() + "/postgres cannot be reached"),
            std::string::npos)
      << problem;
  EXPECT_NE(problem.find("stay in the local history"), std::string::npos) << problem;

  problem.clear();
  EXPECT_TRUE(ReadFactoryHistory(url, {}, EnglishTexts(), problem).empty());
  EXPECT_NE(problem.find("cannot be reached"), std::string::npos) << problem;
}

// The password check holds on every way in, not only where the programs happen to call it.
TEST(FactoryDatabase, RefusesAUrlWithAPasswordBeforeConnecting) {
  const std::string url = "postgresql://vlx:secret@/postgres?host=/run/postgresql";
  std::string problem;
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("~/.pgpass"), std::string::npos) << problem;
  EXPECT_TRUE(ReadFactoryHistory(url, {}, EnglishTexts(), problem).empty());
  EXPECT_NE(problem.find("~/.pgpass"), std::string::npos) << problem;
}

// The password the address may not carry comes from libpq's password file; without one the
// operator is told where to write it, and a wrong one is named as such.
TEST(FactoryDatabase, TakesThePasswordFromThePasswordFile) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->PasswordRoleUrl("station", "line3-secret", problem);
  ASSERT_NE(url, "") << problem;
  test::TempFolder home;
  const std::string pgpass = home.Join("pgpass");
  // libpq reads a password file only when no one else can.
  auto write_pgpass = [&](const std::string& line) {
    std::ofstream(pgpass, std::ios::trunc) << line << "\n";
    std::filesystem::permissions(pgpass, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  };
  struct PasswordFile {
    explicit PasswordFile(const std::string& path) { setenv("PGPASSFILE", path.c_str(), 1); }
    ~PasswordFile() { unsetenv("PGPASSFILE"); }
  } chosen(pgpass);

  write_pgpass("*:*:*:someone_else:line3-secret");
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("asks for a password and none is written for it"), std::string::npos) << problem;
  EXPECT_NE(problem.find("~/.pgpass"), std::string::npos) << problem;

  write_pgpass("*:*:*:station:not-the-password");
  EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("refused the password from ~/.pgpass"), std::string::npos) << problem;
  EXPECT_EQ(problem.find("not-the-password"), std::string::npos) << problem;

  write_pgpass("*:*:*:station:line3-secret");
  const std::unique_ptr<FactoryDatabase> database = FactoryDatabase::Connect(url, EnglishTexts(), problem);
  ASSERT_NE(database, nullptr) << problem;
  const HistoryRecord batch[] = {Stored(1, 1)};
  EXPECT_TRUE(database->Send(batch, problem)) << problem;
}

}  // namespace
}  // namespace vlx
