#include "platform/posix/posix_program_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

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

TEST_F(ProgramFilesTest, AFileLockedByAnotherOpenCannotBeOpened) {
  const std::string path = dir_.Join("UpDateMng.txt");
  test::WriteFile(path, "#D# EU\n");
  // flock belongs to the open file description, so this second open stands for another
  // process holding the file.
  const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  for (const int kind : {LOCK_EX, LOCK_SH}) {
    ASSERT_EQ(flock(holder, kind | LOCK_NB), 0);
    EXPECT_EQ(Read(path).status, FileReadStatus::kCannotOpen) << kind;
  }
  ASSERT_EQ(flock(holder, LOCK_UN), 0);
  const FileContents contents = Read(path);
  EXPECT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_EQ(contents.bytes, AsBytes("#D# EU\n"));
  // The reader has given its lock back.
  EXPECT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  close(holder);
}

// The limit counts UTF-16 units: not bytes of the file system's name, not characters.
TEST_F(ProgramFilesTest, PathsOf260UnitsOrMoreCannotBeOpened) {
  const std::string folder = dir_.Join(std::string(200, 'd'));
  std::filesystem::create_directory(folder);
  const std::size_t folder_units = Wide(folder).size() + 1;  // with the separator
  ASSERT_LT(folder_units, 250u);

  struct Case {
    std::string unit;    // one name character, in UTF-8
    std::size_t units;   // its UTF-16 units
    std::string suffix;  // appended once, UTF-8
    std::size_t suffix_units;
  };
  for (const Case& c : {Case{"a", 1, "", 0}, Case{"\xe3\x81\x82", 1, "", 0},  // あ: 3 bytes, 1 unit
                        Case{"b", 1, "\xf0\x9d\x84\x9e", 2}}) {                  // 𝄞: a surrogate pair
    for (const std::size_t total : {std::size_t{259}, std::size_t{260}}) {
      std::string name;
      for (std::size_t i = folder_units + c.suffix_units; i < total; ++i) name += c.unit;
      name += c.suffix;
      const std::string path = folder + "/" + name;
      ASSERT_EQ(Wide(path).size(), total);
      test::WriteFile(path, "x");
      EXPECT_EQ(Read(path).status, total < kMaxPathUnits ? FileReadStatus::kOk : FileReadStatus::kCannotOpen)
          << total << " units of " << c.unit;
    }
  }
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
