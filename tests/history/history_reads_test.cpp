// Reading the history never writes: whatever the path names, a listing leaves it byte for byte
// and adds nothing beside it; only a program that was going to write moves a damaged file aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "history/history_store.h"
#include "history/table_text.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/file_bytes.h"
#include "tests/history/support/sample_record.h"
#include "update/string_ids.h"
#if !defined(_WIN32)
#include "tests/common/child_process.h"
#endif

namespace vlx {
namespace {

void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

void History(const std::string& path, const std::unique_ptr<ResourceModule>& texts) {
  HistoryStore store(path, *texts);
  ASSERT_TRUE(store.Append(test::SampleRecord()).stored);
}

class HistoryReads : public ::testing::Test {
 protected:
  std::string Sentence(std::uint32_t id) { return path_ + ": " + TableText(*texts_, id); }

  std::unique_ptr<ResourceModule> texts_ = LoadBuiltInResources();
  test::TempFolder folder_;
  std::string path_ = folder_.Join("history.sqlite3");
};

// Each file a listing may be pointed at that is no history it can read: refused with a
// sentence, the file as it was, nothing beside it.
TEST_F(HistoryReads, WhatIsNoHistoryIsRefusedAndLeftAsItIs) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    std::uint32_t sentence;  // 0: an empty history, no problem
  } cases[] = {
      {"a text file", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "serial,outcome\r\n1,ok\r\n"; },
       kStrHistoryNotAHistory},
      {"another program's database",
       [](const std::string& p) { Sql(p, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'x')"); },
       kStrHistoryNotAHistory},
      {"a database of version 1 without the records table",
       [](const std::string& p) { Sql(p, "CREATE TABLE other (x); PRAGMA user_version=1"); }, kStrHistoryNotAHistory},
      {"an empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary).flush(); }, 0},
      {"a damaged history",
       [this](const std::string& p) {
         History(p, texts_);
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(0);
         file.write("garbage garbage!", 16);  // the header's magic
       },
       kStrHistoryNotAHistory},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.Join("history.sqlite3");
    c.make(path);
    const std::string bytes = test::ReadBytes(path);
    const auto names = test::Names(folder.path());
    HistoryStore store(path, *texts_);
    std::string problem;
    EXPECT_TRUE(store.List({}, problem).empty()) << c.name;
    EXPECT_EQ(problem, c.sentence == 0 ? std::string() : path + ": " + TableText(*texts_, c.sentence)) << c.name;
    EXPECT_EQ(test::ReadBytes(path), bytes) << c.name;
    EXPECT_EQ(test::Names(folder.path()), names) << c.name << ": nothing renamed or added beside it";
  }
}

// A writer adds nothing to another program's database either: it is no damaged history.
TEST_F(HistoryReads, AWriterLeavesAnotherProgramsDatabaseAlone) {
  Sql(path_, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
  const std::string bytes = test::ReadBytes(path_);
  HistoryStore store(path_, *texts_);
  const HistoryAppendResult result = store.Append(test::SampleRecord());
  EXPECT_FALSE(result.stored);
  EXPECT_EQ(result.problem, Sentence(kStrHistoryNotAHistory));
  EXPECT_EQ(test::ReadBytes(path_), bytes);
  EXPECT_EQ(test::Names(folder_.path()), (std::set<std::string>{"history.sqlite3"}));
}

// A path that is no regular file is refused before SQLite opens it, by readers and writers.
TEST_F(HistoryReads, APathThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  std::filesystem::create_directory(path_);
  std::vector<std::string> paths = {path_};
#if !defined(_WIN32)
  const std::string fifo = folder_.Join("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);  // SQLite would wait on it for ever
  paths.push_back("/dev/null");
#endif
  for (const std::string& path : paths) {
    HistoryStore store(path, *texts_);
    std::string problem;
    EXPECT_TRUE(store.List({}, problem).empty()) << path;
    const std::string sentence = path + ": " + TableText(*texts_, kStrHistoryNotAFile);
    EXPECT_EQ(problem, sentence);
    const HistoryAppendResult result = store.Append(test::SampleRecord());
    EXPECT_FALSE(result.stored) << path;
    EXPECT_EQ(result.problem, sentence);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << path;
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << path;
  }
}

#if !defined(_WIN32)  // another user is started the POSIX way
// Child side of the next test: lists the history named in the environment as the user it was
// started as, and prints how many records it read and the remark.
TEST(HistoryReadsChild, DISABLED_Lists) {
  const char* path = std::getenv("VLX_TEST_HISTORY_DB");
  ASSERT_NE(path, nullptr);
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistoryStore store(path, *texts);
  std::string problem;
  std::string remark;
  std::size_t records = 0;
  ASSERT_TRUE(store.Read({}, [&](HistoryRecord&&) { ++records; }, problem, remark)) << problem;
  std::printf("records=%zu remark=%s\n", records, remark.empty() ? "none" : "log");
}

// What a user who may read but not write `path` (nor its folder) gets from listing it: the
// child's line, or its failure.
std::string ListAsAnotherUser(const std::string& path) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string out = "/tmp/vlx-history-reads-out-" + std::to_string(getpid());
  const std::string err = "/tmp/vlx-history-reads-err-" + std::to_string(getpid());
  EXPECT_EQ(setenv("VLX_TEST_HISTORY_DB", path.c_str(), 1), 0);
  test::ChildProcess child;
  EXPECT_TRUE(child.Start({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self,
                           "--gtest_also_run_disabled_tests", "--gtest_filter=HistoryReadsChild.DISABLED_Lists"},
                          out, err));
  const std::optional<int> status = child.Wait(std::chrono::seconds(60));
  std::string text = test::ReadWholeFile(out);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  if (status != 0) return "failed:\n" + text;
  const std::size_t at = text.find("records=");
  return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
}

// A history this user may read but not write (root's, in root's folder) is listed: closed, in
// use by a writer, and left with its log but no index after a crash (read without the log,
// which the remark says), and nothing is changed or made beside it.
TEST_F(HistoryReads, AHistoryThatMayBeReadButNotWrittenIsListed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another account to read root's file";
  std::filesystem::permissions(folder_.path(), std::filesystem::perms(0755));
  const auto check = [](const std::string& name, const std::string& path, const std::string& expected) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const auto names = test::Names(folder);
    const std::string bytes = test::ReadBytes(path);
    EXPECT_EQ(ListAsAnotherUser(path), expected) << name;
    EXPECT_EQ(test::ReadBytes(path), bytes) << name;
    EXPECT_EQ(test::Names(folder), names) << name;
  };
  {
    HistoryStore writer(path_, *texts_);
    ASSERT_TRUE(writer.Append(test::SampleRecord(1)).stored);
    ASSERT_TRUE(writer.Append(test::SampleRecord(2)).stored);
    check("in use by a writer", path_, "records=2 remark=none");
    // A crash now leaves the log, which holds both records, without its index.
    const std::filesystem::path crashed = folder_.path() / "crashed";
    std::filesystem::create_directory(crashed);
    std::filesystem::permissions(crashed, std::filesystem::perms(0755));
    std::filesystem::copy_file(path_, crashed / "history.sqlite3");
    std::filesystem::copy_file(path_ + "-wal", crashed / "history.sqlite3-wal");
    check("left with its log after a crash", (crashed / "history.sqlite3").string(), "records=0 remark=log");
  }
  check("closed", path_, "records=2 remark=none");
}
#endif

}  // namespace
}  // namespace vlx
