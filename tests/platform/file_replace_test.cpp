// Report files are written as a whole new file that takes the path's place: never through a
// link or into a device planted at the path, never half.
#include "platform/posix/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/write_file.h"
#include "tests/common/temp_folder.h"

namespace vlx::posix {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileReplace, WritesNewAndRegularFilesAndRefusesEverythingElse) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& at, const fs::path& target)> plant;
    bool written;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, true},
      {"a regular file", [](const fs::path& at, const fs::path&) { test::WriteFile(at.string(), "old contents"); },
       true},
      {"a link to a file", [](const fs::path& at, const fs::path& target) { fs::create_symlink(target, at); }, false},
      {"a dangling link", [](const fs::path& at, const fs::path& target) { fs::create_symlink(target.string() + ".none", at); },
       false},
      {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
      {"a link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }, false},
  };
  for (const Case& c : cases) {
    const test::TempFolder dir;
    const fs::path at = dir.path() / "state.json";
    const fs::path target = dir.path() / "victim";
    test::WriteFile(target.string(), "keep me");
    c.plant(at, target);

    std::string error;
    EXPECT_EQ(ReplaceFileContents(at.string(), "{\"new\": 1}\n", error), c.written) << c.what << ": " << error;
    EXPECT_EQ(Contents(target), "keep me") << c.what;
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << c.what;
      EXPECT_EQ(Contents(at), "{\"new\": 1}\n") << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
    // Nothing is left behind beside it: the path (when it was there), the victim, nothing else.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u) << c.what;
  }
  std::string error;
  EXPECT_FALSE(ReplaceFileContents("/dev/null", "x", error)) << "a device is never replaced";
}

}  // namespace
}  // namespace vlx::posix
