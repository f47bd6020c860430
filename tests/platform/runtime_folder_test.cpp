// The runtime folder handed to Qt: the session's own is kept; none, or one that is not this
// user's alone (su keeps the caller's), gives a private one for the run, removed at its end
// with what the run left in it.
#include "platform/posix/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/common/temp_folder.h"

namespace vlx::posix {
namespace {

std::optional<std::string> Variable() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(RuntimeFolder, KeepsThePrivateOneAndReplacesEveryOther) {
  test::TempFolder folder;
  const std::string own = folder.Join("own");
  const std::string shared = folder.Join("shared");
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  const struct {
    const char* name;
    std::optional<std::string> before;
    bool replaced;
  } cases[] = {{"unset", std::nullopt, true},
               {"the user's own", own, false},
               {"readable by others", shared, true},
               {"no such folder", folder.Join("missing"), true},
               {"a file", "/etc/passwd", true}};
  for (const auto& c : cases) {
    if (c.before) {
      ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", c.before->c_str(), 1), 0);
    } else {
      ASSERT_EQ(::unsetenv("XDG_RUNTIME_DIR"), 0);
    }
    std::string made;
    {
      const RuntimeFolder runtime;
      made = runtime.made();
      EXPECT_EQ(!made.empty(), c.replaced) << c.name;
      if (c.replaced) {
        EXPECT_EQ(Variable(), made) << c.name;
        EXPECT_TRUE(IsPrivateFolder(made)) << c.name;
        std::ofstream(made + "/left-by-the-run") << "x";
      } else {
        EXPECT_EQ(Variable(), c.before) << c.name;
      }
    }
    EXPECT_EQ(Variable(), c.before) << c.name << ": given back at the end";
    if (c.replaced) {
      EXPECT_FALSE(std::filesystem::exists(made)) << c.name << ": removed at the end";
    }
  }
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace vlx::posix
