#include "platform/posix/posix_program_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <filesystem>
#include <random>
#include <string>

#include "link/clock.h"
#include "platform/posix/utf.h"
#include "support/write_file.h"
#include "tests/common/temp_folder.h"

namespace vlx {
namespace {

using posix::Utf8ToUtf16;

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16(utf8); }

std::vector<std::uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

class ProgramFilesTest : public ::testing::Test {
 protected:
  FileContents Read(const std::string& utf8_path) { return files_.ReadFileExclusive(Wide(utf8_path)); }

  test::TempFolder dir_;
  PosixProgramFiles files_;
};

TEST_F(ProgramFilesTest, ReadsAFileWhole) {
  std::string content(200 * 1024 + 17, '\0');
  std::mt19937 random(7);
  for (char& c : content) c = static_cast<char>(random());
  test::WriteFile(dir_.Join("VLX880GW_RF_Firm.bin"), content);
  test::WriteFile(dir_.Join("empty"), "");

  const FileContents whole = Read(dir_.Join("VLX880GW_RF_Firm.bin"));
  EXPECT_EQ(whole.status, FileReadStatus::kOk);
  EXPECT_EQ(whole.bytes, AsBytes(content));
  const FileContents empty = Read(dir_.Join("empty"));
  EXPECT_EQ(empty.status, FileReadStatus::kOk);
  EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(ProgramFilesTest, WhatIsNoReadableRegularFileCannotBeOpened) {
  std::filesystem::create_directory(dir_.path() / "folder");
  ASSERT_EQ(mkfifo(dir_.Join("fifo").c_str(), 0600), 0);  // would block an open that waits
  for (const std::string& path : {dir_.Join("missing"), dir_.Join("folder"), dir_.Join("fifo"),
                                  std::string("/dev/null"), std::string("")}) {
    const FileContents contents = Read(path);
    EXPECT_EQ(contents.status, FileReadStatus::kCannotOpen) << path;
    EXPECT_TRUE(contents.bytes.empty());
  }
  // A path that the conversion would cut at U+0000 is not opened as the shorter one.
  test::WriteFile(dir_.Join("UpDateMng.txt"), "#T# x");
  std::u16string cut = Wide(dir_.Join("UpDateMng.txt"));
  cut.push_back(u'\0');
  cut.append(u"ignored");
  EXPECT_EQ(files_.ReadFileExclusive(cut).status, FileReadStatus::kCannotOpen);
}

// A clock that counts pauses and, at the `release_at`-th, lets another holder go.
class PausingClock final : public Clock {
 public:
  explicit PausingClock(std::function<void()> at_release = {}, int release_at = 0)
      : at_release_(std::move(at_release)), release_at_(release_at) {}
  void PauseMs(std::int32_t ms) override {
    inner_.PauseMs(ms);
    if (++pauses == release_at_ && at_release_) at_release_();
  }
  std::int64_t WholeSeconds() override { return inner_.WholeSeconds(); }
  std::int64_t Milliseconds() override { return inner_.Milliseconds(); }
  int pauses = 0;

 private:
  FakeClock inner_;
  std::function<void()> at_release_;
  int release_at_;
};

// A lock on `path` held by a child process until the holder is destroyed: another program
// (`flock -s`, a backup) as the system sees it.
class ChildLock {
 public:
  ChildLock(const std::string& path, int kind) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(release_[1]);  // so that the parent's close is the end of the pipe
      const int fd = open(path.c_str(), O_RDONLY);
      const char locked = fd >= 0 && flock(fd, kind | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &locked, 1);
      char end;
      (void)!read(release_[0], &end, 1);  // until the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char locked = 'n';
    held_ = pid_ > 0 && read(ready[0], &locked, 1) == 1 && locked == 'y';
    close(ready[0]);
  }
  ~ChildLock() {
    close(release_[1]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ChildLock(const ChildLock&) = delete;
  ChildLock& operator=(const ChildLock&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

// Readers do not stop each other: another program's shared lock (a backup, a virus scanner,
// `flock -s`) lets the read through at once.
TEST_F(ProgramFilesTest, AReadersSharedLockDoesNotStopTheRead) {
  const std::string path = dir_.Join("VLX880GW_RF_Firm.bin");
  test::WriteFile(path, "image");
  ChildLock reader(path, LOCK_SH);
  ASSERT_TRUE(reader.held());
  PausingClock clock;
  PosixProgramFiles files(&clock);
  const FileContents contents = files.ReadFileExclusive(Wide(path));
  EXPECT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_EQ(contents.bytes, AsBytes("image"));
  EXPECT_EQ(clock.pauses, 0);
}

// A writer's exclusive lock is waited for and then named; one that lets go while the reader
// waits lets the read through; the lock a read takes is given back.
TEST_F(ProgramFilesTest, AWritersLockIsWaitedForThenReportedInUse) {
  const std::string path = dir_.Join("UpDateMng.txt");
  test::WriteFile(path, "#D# EU\n");
  {
    ChildLock writer(path, LOCK_EX);
    ASSERT_TRUE(writer.held());
    PausingClock clock;
    PosixProgramFiles files(&clock);
    const FileContents contents = files.ReadFileExclusive(Wide(path));
    EXPECT_EQ(contents.status, FileReadStatus::kInUse);
    EXPECT_TRUE(contents.bytes.empty());
    EXPECT_EQ(clock.pauses, FileSystemProgramFiles::kInUseWaitMs / FileSystemProgramFiles::kInUseRetryMs);
    // The child holds it; /proc/locks says so where the file system reports its inode.
    const std::string held_by = posix::Utf16ToUtf8(contents.held_by);
    if (!held_by.empty()) {
      EXPECT_NE(held_by.find("(pid " + std::to_string(writer.pid()) + ")"), std::string::npos) << held_by;
    }
  }

  // flock belongs to the open file description, so this second open stands for another
  // process holding the file.
  const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  PausingClock clock([&] { flock(holder, LOCK_UN); }, 3);
  PosixProgramFiles files(&clock);
  const FileContents contents = files.ReadFileExclusive(Wide(path));
  EXPECT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_EQ(contents.bytes, AsBytes("#D# EU\n"));
  EXPECT_TRUE(contents.held_by.empty());
  EXPECT_EQ(clock.pauses, 3);
  // The reader has given its lock back.
  EXPECT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  close(holder);
}

// Only writers keep a reader out, so only they are named.
TEST(LockHolders, NamesTheProcessesThatHoldTheFileForWriting) {
  const std::string locks =
      "1: FLOCK  ADVISORY  WRITE 4242 08:01:131090 0 EOF\n"
      "6: FLOCK  ADVISORY  READ  4244 08:01:131090 0 EOF\n"   // a reader: shares the file
      "1: -> FLOCK  ADVISORY  WRITE 777 08:01:131090 0 EOF\n"   // waiting: holds nothing
      "2: POSIX  ADVISORY  WRITE 4243 08:01:131090 0 EOF\n"
      "3: FLOCK  ADVISORY  WRITE 99 08:01:555 0 EOF\n"          // another file
      "4: FLOCK  ADVISORY  WRITE 98 00:1f:131090 0 EOF\n"       // same inode, other device
      "5: OFDLCK ADVISORY  WRITE -1 08:01:131090 0 EOF\n"       // no process to name
      "garbage\n";
  const auto command = [](int pid) { return pid == 4242 ? std::string("backup") : std::string(); };
  EXPECT_EQ(posix::LockHoldersOf(locks, 8, 1, 131090, +command), "backup (pid 4242), ? (pid 4243)");
  EXPECT_EQ(posix::LockHoldersOf(locks, 0x00, 0x1f, 131090, +command), "? (pid 98)");
  EXPECT_EQ(posix::LockHoldersOf(locks, 8, 1, 1, +command), "");
}

// The limit is the platform's own: PATH_MAX bytes of the native name with its terminating NUL,
// and a single name the file system finds too long.
TEST_F(ProgramFilesTest, PathsAreLimitedByThePlatformNotByAForeignLimit) {
  // Long paths made of nested folders whose names each stay within the file system's limit.
  std::string folder = dir_.path().string();
  while (folder.size() + 1 + 200 + 1 + 20 < PATH_MAX) {
    folder += "/" + std::string(200, 'd');
    std::filesystem::create_directory(folder);
  }
  const auto file_of_length = [&](std::size_t bytes) {
    return folder + "/" + std::string(bytes - folder.size() - 1, 'f');
  };
  // 241 to 260 units: beyond the foreign limit, well within this one.
  const std::string short_one = dir_.Join(std::string(259 - dir_.path().string().size() - 1, 's'));
  test::WriteFile(short_one, "x");
  EXPECT_EQ(Read(short_one).status, FileReadStatus::kOk);

  const std::string longest = file_of_length(PATH_MAX - 1);
  test::WriteFile(longest, "x");
  EXPECT_EQ(Read(longest).status, FileReadStatus::kOk);
  EXPECT_EQ(Read(file_of_length(PATH_MAX)).status, FileReadStatus::kPathTooLong);
  EXPECT_EQ(Read(dir_.Join(std::string(300, 'n'))).status, FileReadStatus::kPathTooLong);
  // Multi-byte names count their bytes: 2000 あ are 6000 bytes.
  std::string wide_name;
  for (int i = 0; i < 2000; ++i) wide_name += "\xe3\x81\x82";
  EXPECT_EQ(Read("/" + wide_name).status, FileReadStatus::kPathTooLong);
}

// A huge file (sparse, so that the test costs nothing) is refused by its size before it is
// read, and a reader that needs only the start of a file gets only that.
TEST_F(ProgramFilesTest, ReadsOnlyTheStartAndRefusesAFileAboveTheLimitUnread) {
  const std::string huge = dir_.Join("huge.bin");
  test::WriteFile(huge, "");
  ASSERT_EQ(truncate(huge.c_str(), off_t{4} * 1024 * 1024 * 1024), 0);
  const FileContents refused = files_.ReadFileStart(Wide(huge), 32768, 16u * 1024 * 1024);
  EXPECT_EQ(refused.status, FileReadStatus::kTooLarge);
  EXPECT_EQ(refused.file_size, std::uint64_t{4} * 1024 * 1024 * 1024);
  EXPECT_TRUE(refused.bytes.empty());

  std::string content(100000, 'a');
  content[32767] = 'z';
  test::WriteFile(dir_.Join("image"), content);
  const FileContents start = files_.ReadFileStart(Wide(dir_.Join("image")), 32768, 16u * 1024 * 1024);
  EXPECT_EQ(start.status, FileReadStatus::kOk);
  EXPECT_EQ(start.file_size, 100000u);
  ASSERT_EQ(start.bytes.size(), 32768u);
  EXPECT_EQ(start.bytes.back(), 'z');
  EXPECT_EQ(files_.ReadFileStart(Wide(dir_.Join("image")), 32768, 99999).status, FileReadStatus::kTooLarge);
}

TEST_F(ProgramFilesTest, AReadThatFailsAfterTheOpenIsAReadError) {
  // /proc/self/mem is a regular file that opens and locks, but reading address 0 fails.
  struct stat info {};
  if (stat("/proc/self/mem", &info) != 0 || !S_ISREG(info.st_mode)) GTEST_SKIP() << "no /proc here";
  const FileContents contents = files_.ReadFileExclusive(u"/proc/self/mem");
  EXPECT_EQ(contents.status, FileReadStatus::kReadError);
  EXPECT_TRUE(contents.bytes.empty());
}

TEST_F(ProgramFilesTest, NamesThatAreNotValidUtf8StillLeadToTheirFile) {
  const std::string folder = dir_.Join("アップデート\xff\xfe");
  std::filesystem::create_directory(folder);
  test::WriteFile(folder + "/UpDateMng.txt", "#V# 2.10\n");
  const std::u16string path = ProgramFilePath(Wide(folder), u"UpDateMng.txt");
  const FileContents contents = files_.ReadFileExclusive(path);
  EXPECT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_EQ(contents.bytes, AsBytes("#V# 2.10\n"));
}

TEST(ProgramFolder, IsThePathWithoutItsLastComponent) {
  struct Case {
    std::string program;
    std::u16string folder;
  };
  for (const Case& c : {Case{"/opt/vlx/bin/VLX880GW_Ostrevin", u"/opt/vlx/bin"},
                        Case{"/VLX880GW_Ostrevin", u"/"},
                        Case{"/home/操作員/更新/prog", u"/home/操作員/更新"},
                        Case{"/a/b/", u"/a/b"},
                        Case{"prog", u""}}) {
    EXPECT_EQ(posix::ProgramFolderOf(c.program), c.folder) << c.program;
  }
  EXPECT_EQ(posix::Utf16ToUtf8(posix::ProgramFolderOf("/srv/x\xffy/prog")), "/srv/x\xffy");
}

TEST(ProgramFolder, HoldsTheRunningProgram) {
  PosixProgramFiles files;
  const std::u16string folder = files.GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), u'/');
  if (folder.size() > 1) {
    EXPECT_NE(folder.back(), u'/');
  }
  const std::u16string self = ProgramFilePath(folder, Utf8ToUtf16(program_invocation_short_name));
  const FileContents contents = files.ReadFileExclusive(self);
  EXPECT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_FALSE(contents.bytes.empty());
}

}  // namespace
}  // namespace vlx
