// Report files (a trace) are written the safe way, and the identity of a device path.
#include "platform/posix/report_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/device_identity.h"

namespace vlx::posix {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() : path_(fs::temp_directory_path() / ("vlx-report-file-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ReportFile, ALinkPlantedAtThePathIsNotFollowedAndItsTargetIsLeftAlone) {
  ScratchFolder folder;
  Write(folder / "precious", "keep me");
  fs::create_symlink(folder / "precious", folder / "trace.txt");
  ReportFile file;
  EXPECT_FALSE(file.Open((folder / "trace.txt").string()));
  EXPECT_EQ(file.error(), ELOOP);
  EXPECT_EQ(Contents(folder / "precious"), "keep me");
}

TEST(ReportFile, ARegularFileIsEmptiedAndWrittenAndANewOneIsMade) {
  ScratchFolder folder;
  Write(folder / "old.txt", "a much longer earlier trace");
  for (const char* name : {"old.txt", "new.txt"}) {
    ReportFile file;
    ASSERT_TRUE(file.Open((folder / name).string())) << name;
    const std::string text = "line 0\nline 1\n";
    EXPECT_TRUE(file.Write(text));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(folder / name), text) << name;
  }
  ReportFile folder_itself;
  EXPECT_FALSE(folder_itself.Open((folder / "").string()));
}

TEST(ReportFile, AWriteThatFailsSaysSo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ReportFile file;
  ASSERT_TRUE(file.Open("/dev/full"));  // a device named on purpose is written as it is
  EXPECT_FALSE(file.Write(std::string(10000, 'x')));
  EXPECT_EQ(file.error(), ENOSPC);
}

TEST(DeviceIdentity, TwoSpellingsOfOneFileAreOneAndAMissingPathIsNone) {
  ScratchFolder folder;
  Write(folder / "a", "");
  Write(folder / "b", "");
  fs::create_symlink(folder / "a", folder / "link");
  const auto a = DeviceIdentity((folder / "a").string());
  ASSERT_TRUE(a);
  EXPECT_EQ(DeviceIdentity((folder / "link").string()), a);
  EXPECT_EQ(DeviceIdentity((folder / "." / "a").string()), a);
  EXPECT_NE(DeviceIdentity((folder / "b").string()), a);
  EXPECT_FALSE(DeviceIdentity((folder / "missing").string()));
  if (fs::exists("/dev/null")) {
    EXPECT_EQ(DeviceIdentity("/dev/null"), std::optional<std::string>("c:1:3"));
  }
}

}  // namespace
}  // namespace vlx::posix
