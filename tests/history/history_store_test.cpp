#include "history/history_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "history/table_text.h"
#include "resources/resource_reader.h"
#include "update/string_ids.h"
#if !defined(_WIN32)
#include "tests/common/child_process.h"
#endif
#include "tests/common/temp_folder.h"
#include "tests/history/support/file_bytes.h"
#include "tests/history/support/sample_record.h"

namespace vlx {
namespace {

using ::testing::HasSubstr;

constexpr std::int64_t kNowMs = 1797537481123;  // 2026-12-17T19:58:01.123Z

// The shared sample with what a store must keep exactly: a serial number above INT32_MAX and a
// title that would break a query spliced together from it.
HistoryRecord FullRecord() {
  HistoryRecord r = test::SampleRecord();
  r.serial_number = 0xF0012345;  // above INT32_MAX: must not come back negative
  r.title = "RF 日本'); DROP TABLE records;--";
  return r;
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceModule> texts_ = LoadBuiltInResources();
  test::TempFolder folder_;
  std::string path_ = folder_.Join("state/vlx880gw/history.sqlite3");
};

TEST_F(HistoryStoreTest, KeepsEveryFieldAndGivesIdAndUid) {
  HistoryStore store(path_, *texts_);
  HistoryRecord sparse;  // a run that found no unit: no serial number, hash or code
  sparse.outcome = "no_unit";
  sparse.warnings = "[]";
  const HistoryAppendResult first = store.Append(FullRecord());
  const HistoryAppendResult second = store.Append(sparse);
  ASSERT_TRUE(first.stored) << first.problem;
  ASSERT_TRUE(second.stored) << second.problem;
  EXPECT_EQ(first.problem, "");
  EXPECT_NE(first.id, second.id);

  // A second store on the file (another program) reads what the first wrote.
  HistoryStore reader(path_, *texts_);
  std::string problem;
  const std::vector<HistoryRecord> all = reader.List({}, problem);
  ASSERT_EQ(all.size(), 2u) << problem;
  HistoryRecord expected = FullRecord();
  expected.id = first.id;
  expected.uid = all[0].uid;
  EXPECT_EQ(all[0], expected);
  // 32 lower-case hex digits (spelt out: GoogleTest's regular expressions on Windows have no classes).
  EXPECT_EQ(all[0].uid.size(), 32u);
  EXPECT_EQ(all[0].uid.find_first_not_of("0123456789abcdef"), std::string::npos) << all[0].uid;
  EXPECT_NE(all[0].uid, all[1].uid);
  EXPECT_EQ(all[1].serial_number, std::nullopt);
  EXPECT_EQ(all[1].image_sha256, std::nullopt);
  EXPECT_EQ(all[1].code, std::nullopt);
}

TEST_F(HistoryStoreTest, ListsBySerialSinceAndIdNewestLast) {
  HistoryStore store(path_, *texts_);
  const struct {
    const char* time;
    std::uint32_t serial;
  } rows[] = {{"2026-12-16T23:59:59.999Z", 1}, {"2026-12-17T00:00:00.000Z", 2}, {"2026-12-17T08:30:00.000Z", 1}};
  std::vector<std::int64_t> ids;
  for (const auto& row : rows) {
    HistoryRecord r = FullRecord();
    r.time_utc = row.time;
    r.serial_number = row.serial;
    ids.push_back(store.Append(r).id);
  }
  const auto times = [&store](std::optional<std::int64_t> id, std::optional<std::uint32_t> serial,
                              std::optional<std::string> since) {
    HistoryQuery query;
    query.id = id;
    query.serial_number = serial;
    query.since_utc = std::move(since);
    std::string problem;
    std::vector<std::string> out;
    for (const HistoryRecord& r : store.List(query, problem)) out.push_back(r.time_utc);
    EXPECT_EQ(problem, "");
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(times({}, {}, {}), (V{rows[0].time, rows[1].time, rows[2].time}));
  EXPECT_EQ(times({}, 1, {}), (V{rows[0].time, rows[2].time}));
  EXPECT_EQ(times({}, {}, HistorySinceText("2026-12-17")), (V{rows[1].time, rows[2].time}));
  EXPECT_EQ(times({}, 1, HistorySinceText("2026-12-17T08:30")), (V{rows[2].time}));
  EXPECT_EQ(times(ids[1], {}, {}), (V{rows[1].time}));
  EXPECT_EQ(times(999, {}, {}), V{});
}

TEST(HistorySinceText, TakesUtcDatesAndDateTimesOnly) {
  const struct {
    const char* given;
    std::optional<std::string> expected;
  } cases[] = {
      {"2026-12-17", "2026-12-17T00:00:00.000Z"},
      {"2026-12-17T19:58", "2026-12-17T19:58:00.000Z"},
      {"2026-12-17 19:58:01", "2026-12-17T19:58:01.000Z"},
      {"2026-12-17T19:58:01.5Z", "2026-12-17T19:58:01.500Z"},
      {"2026-02-30", std::nullopt},
      {"2026-12-17T24:00", std::nullopt},
      {"17.12.2026", std::nullopt},
      {"2026-12-17T19", std::nullopt},
      {"2026-12-17x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HistorySinceText(c.given), c.expected) << c.given;
}

TEST_F(HistoryStoreTest, AMissingFileListsEmptyAndIsNotMade) {
  HistoryStore store(path_, *texts_);
  std::string problem = "stale";
  EXPECT_TRUE(store.List({}, problem).empty());
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Not a database at all, and a database whose pages were overwritten: both are moved aside
// under a name that says when, and the record still goes into a new file.
TEST_F(HistoryStoreTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
  const auto not_a_database = [](const std::string& path) {
    std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
  };
  const auto malformed = [this](const std::string& path) {
    {
      HistoryStore store(path, *texts_);
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(store.Append(FullRecord()).stored);
    }
    std::filesystem::remove(path + "-wal");
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 + 100);  // into the records' pages, past the header
    const std::string junk(4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  };
  for (const auto& damage : {std::function<void(const std::string&)>(not_a_database),
                             std::function<void(const std::string&)>(malformed)}) {
    test::TempFolder folder;
    const std::string path = folder.Join("history.sqlite3");
    damage(path);
    HistoryStore store(path, *texts_, [] { return kNowMs; });
    const std::string moved = path + ".damaged-20261217T195801Z";
    // A listing says so and leaves the file where it is: only a writer moves it.
    std::string problem;
    EXPECT_TRUE(store.List({}, problem).empty());
    EXPECT_THAT(problem, HasSubstr(path));
    EXPECT_FALSE(std::filesystem::exists(moved));
    const HistoryAppendResult result = store.Append(FullRecord());
    ASSERT_TRUE(result.stored) << result.problem;
    EXPECT_THAT(result.problem, HasSubstr(moved));
    EXPECT_TRUE(std::filesystem::exists(moved));
    std::string list_problem;
    EXPECT_EQ(store.List({}, list_problem).size(), 1u) << list_problem;
  }
}

#if !defined(_WIN32)  // folder permissions are the POSIX kind
TEST_F(HistoryStoreTest, AFolderThatCannotBeWrittenGivesAProblemNotAThrow) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const std::filesystem::path locked = folder_.path() / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  for (const std::string& path : {(locked / "history.sqlite3").string(), (locked / "sub/history.sqlite3").string()}) {
    HistoryStore store(path, *texts_);
    HistoryAppendResult result;
    EXPECT_NO_THROW(result = store.Append(FullRecord()));
    EXPECT_FALSE(result.stored);
    EXPECT_THAT(result.problem, HasSubstr(path));
    EXPECT_THAT(result.problem, HasSubstr("--history-db"));
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}
#endif

// A path whose folder is a plain file fails the same way for root too.
TEST_F(HistoryStoreTest, APathThroughAFileGivesAProblem) {
  std::ofstream(folder_.Join("plain")) << "x";
  const std::string path = folder_.Join("plain/history.sqlite3");
  HistoryStore store(path, *texts_);
  const HistoryAppendResult result = store.Append(FullRecord());
  EXPECT_FALSE(result.stored);
  EXPECT_THAT(result.problem, HasSubstr(path));
}

// Refused by readers and writers alike with both versions named, and left byte for byte.
TEST_F(HistoryStoreTest, AFileOfANewerSchemaIsRefusedAndLeftAsItIs) {
  {
    HistoryStore store(path_, *texts_);
    ASSERT_TRUE(store.Append(FullRecord()).stored);
  }
  {
    // As a later version of the program would leave it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string before = test::ReadBytes(path_);
  const std::string sentence = path_ + ": " + TableText(*texts_, kStrHistoryNewerSchema, {"9", "1"});
  HistoryStore store(path_, *texts_);
  const HistoryAppendResult result = store.Append(FullRecord());
  EXPECT_FALSE(result.stored);
  EXPECT_EQ(result.problem, sentence);
  std::string problem;
  EXPECT_TRUE(store.List({}, problem).empty());
  EXPECT_EQ(problem, sentence);
  EXPECT_TRUE(store.Unsent(10, problem).empty());
  EXPECT_EQ(problem, sentence);
  EXPECT_EQ(test::ReadBytes(path_), before) << "never changed, never moved aside";
}

TEST_F(HistoryStoreTest, QueueGivesUnsentOldestFirstAndForgetsMarkedOnes) {
  HistoryStore store(path_, *texts_, [] { return kNowMs; });
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(store.Append(FullRecord()).id);
  std::string problem;
  std::vector<HistoryRecord> unsent = store.Unsent(3, problem);
  ASSERT_EQ(unsent.size(), 3u) << problem;
  EXPECT_EQ(unsent[0].id, ids[0]);
  const std::int64_t marked[] = {ids[0], ids[2]};
  ASSERT_TRUE(store.MarkSent(marked, problem)) << problem;
  unsent = store.Unsent(10, problem);
  ASSERT_EQ(unsent.size(), 2u);
  EXPECT_EQ(unsent[0].id, ids[1]);
  EXPECT_EQ(unsent[1].id, ids[3]);
  // Marked records stay in the local listing.
  EXPECT_EQ(store.List({}, problem).size(), 4u);
}

// The folder of a user whose name is in Japanese (%LOCALAPPDATA% on Windows, $HOME on Linux):
// the file is opened, listed and moved aside there by its own name, never a code page's
// rendering of it.
TEST_F(HistoryStoreTest, AFolderNamedInJapaneseHoldsTheHistory) {
  const std::string path = folder_.Join("山田太郎/AppData/Local/VLX880GW/history.sqlite3");
  const auto native = [](const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); };
  {
    HistoryStore store(path, *texts_, [] { return kNowMs; });
    const HistoryAppendResult result = store.Append(FullRecord());
    ASSERT_TRUE(result.stored) << result.problem;
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(native(path)));
  // Damaged: moved aside beside it, under the same folder's name.
  { std::ofstream(native(path), std::ios::binary) << std::string(8192, 'x'); }
  HistoryStore store(path, *texts_, [] { return kNowMs; });
  const HistoryAppendResult result = store.Append(FullRecord());
  ASSERT_TRUE(result.stored) << result.problem;
  EXPECT_THAT(result.problem, HasSubstr("山田太郎"));
  EXPECT_TRUE(std::filesystem::exists(native(path + ".damaged-20261217T195801Z")));
  std::string problem;
  EXPECT_EQ(store.List({}, problem).size(), 1u) << problem;
}

// Each writer's records all there, once each, in the writer's own order, with ids and uids
// that no two records share.
void ExpectEveryWritersRecords(const std::vector<HistoryRecord>& all, std::size_t writers, int each) {
  ASSERT_EQ(all.size(), writers * static_cast<std::size_t>(each));
  std::set<std::int64_t> ids;
  std::set<std::string> uids;
  std::map<std::string, std::vector<int>> steps_by_writer;
  for (const HistoryRecord& r : all) {
    ids.insert(r.id);
    uids.insert(r.uid);
    steps_by_writer[r.host].push_back(r.steps);
  }
  EXPECT_EQ(ids.size(), all.size());
  EXPECT_EQ(uids.size(), all.size());
  ASSERT_EQ(steps_by_writer.size(), writers);
  std::vector<int> expected;
  for (int i = 0; i < each; ++i) expected.push_back(i);
  for (const auto& [writer, steps] : steps_by_writer) {
    EXPECT_EQ(steps, expected) << writer << ": each writer's records in its own order";
  }
}

// Writers with a connection each, as the programs of one machine have: they take turns on the
// file's locks (the busy timeout), which is what several processes do too.
TEST_F(HistoryStoreTest, ParallelConnectionsLoseNothing) {
  constexpr std::size_t kWriters = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  std::vector<std::string> problems(kWriters);
  for (std::size_t w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      HistoryStore store(path_, *texts_);
      for (int i = 0; i < kEach; ++i) {
        HistoryRecord r = FullRecord();
        r.host = "writer-" + std::to_string(w);
        r.steps = i;
        const HistoryAppendResult result = store.Append(r);
        if (!result.stored) problems[w] += result.problem + "\n";
      }
    });
  }
  for (std::thread& t : writers) t.join();
  for (const std::string& p : problems) EXPECT_EQ(p, "");
  HistoryStore store(path_, *texts_);
  std::string problem;
  ExpectEveryWritersRecords(store.List({}, problem), kWriters, kEach);
  EXPECT_EQ(problem, "");
}

#if !defined(_WIN32)  // child processes are started the POSIX way
// Child side of the parallel-writers test: run by that test only, through the environment.
TEST(HistoryStoreChild, DISABLED_AppendsRecords) {
  const char* path = std::getenv("VLX_TEST_HISTORY_DB");
  ASSERT_NE(path, nullptr);
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistoryStore store(path, *texts);
  for (int i = 0; i < 40; ++i) {
    HistoryRecord r = FullRecord();
    r.host = "writer-" + std::to_string(getpid());
    r.steps = i;
    const HistoryAppendResult result = store.Append(r);
    ASSERT_TRUE(result.stored) << result.problem;
  }
}

TEST_F(HistoryStoreTest, ParallelProcessesLoseNothing) {
  constexpr std::size_t kWriters = 6;
  ASSERT_EQ(setenv("VLX_TEST_HISTORY_DB", path_.c_str(), 1), 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::unique_ptr<test::ChildProcess>> children;
  for (std::size_t i = 0; i < kWriters; ++i) {
    children.push_back(std::make_unique<test::ChildProcess>());
    ASSERT_TRUE(children.back()->Start({self, "--gtest_also_run_disabled_tests",
                                        "--gtest_filter=HistoryStoreChild.DISABLED_AppendsRecords"},
                                       folder_.Join("out" + std::to_string(i)), folder_.Join("err" + std::to_string(i))));
  }
  for (std::size_t i = 0; i < kWriters; ++i) {
    EXPECT_EQ(children[i]->Wait(std::chrono::seconds(60)), 0)
        << test::ReadWholeFile(folder_.Join("out" + std::to_string(i)));
  }
  HistoryStore store(path_, *texts_);
  std::string problem;
  ExpectEveryWritersRecords(store.List({}, problem), kWriters, 40);
  EXPECT_EQ(problem, "");
}
#endif

}  // namespace
}  // namespace vlx
