#include "history/factory_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/english_texts.h"

namespace vlx {
namespace {

using test::EnglishTexts;

TEST(FactorySettings, LivesInTheUsersConfigurationFolder) {
  struct Case {
    const char* xdg_config_home;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/home/op/.cfg", "/home/op", "/home/op/.cfg/vlx880gw/history.conf"},
      {"/home/op/.cfg/", "/home/op", "/home/op/.cfg/vlx880gw/history.conf"},
      {"", "/home/op", "/home/op/.config/vlx880gw/history.conf"},
      {"relative/cfg", "/home/op", "/home/op/.config/vlx880gw/history.conf"},  // ignored, as the rules say
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FactorySettingsPath(c.xdg_config_home, c.home), c.path) << c.xdg_config_home << " " << c.home;
  }
}

// A line PC's operator accounts share the system's file; each user's own is read after it.
TEST(FactorySettings, TheSystemsFilesComeBeforeTheUsers) {
  struct Case {
    const char* xdg_config_dirs;
    const char* xdg_config_home;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"", "", {"/etc/xdg/vlx880gw/history.conf", "/home/op/.config/vlx880gw/history.conf"}},
      {"/opt/line/xdg/", "/home/op/.cfg",
       {"/opt/line/xdg/vlx880gw/history.conf", "/home/op/.cfg/vlx880gw/history.conf"}},
      // The first folder of the list matters most, so it is read last of the system's.
      {"/etc/line3:/etc/xdg", "",
       {"/etc/xdg/vlx880gw/history.conf", "/etc/line3/vlx880gw/history.conf", "/home/op/.config/vlx880gw/history.conf"}},
      {"relative:", "", {"/etc/xdg/vlx880gw/history.conf", "/home/op/.config/vlx880gw/history.conf"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FactorySettingsPaths(c.xdg_config_dirs, c.xdg_config_home, "/home/op"), c.paths) << c.xdg_config_dirs;
  }
  EXPECT_EQ(FactorySettingsPaths("", "", ""), std::vector<std::string>{"/etc/xdg/vlx880gw/history.conf"})
      << "without a home, the system's file alone";
}

TEST(FactorySettings, TheUsersFileWinsPerKey) {
  test::TempFolder folder;
  const std::string system = folder.Join("system.conf");
  const std::string user = folder.Join("user.conf");
  struct Case {
    const char* system_text;  // nullptr: no such file
    const char* user_text;
    const char* url;
    const char* problem_says;  // empty: no problem
  };
  const Case cases[] = {
      {"url=postgresql://line@db/line3\n", nullptr, "postgresql://line@db/line3", ""},
      {"url=postgresql://line@db/line3\n", "url=postgresql://me@db/test\n", "postgresql://me@db/test", ""},
      {"url=postgresql://line@db/line3\n", "# nothing of mine\nretries=2\n", "postgresql://line@db/line3", ""},
      {nullptr, "url=postgresql://me@db/test\n", "postgresql://me@db/test", ""},
      // The user's url wins even when it cannot be used: no record goes where the user did not mean.
      {"url=postgresql://line@db/line3\n", "url=postgresql://me:pw@db/test\n", "", "user.conf, line 1"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(system);
    std::filesystem::remove(user);
    if (c.system_text != nullptr) std::ofstream(system) << c.system_text;
    if (c.user_text != nullptr) std::ofstream(user) << c.user_text;
    const std::string paths[] = {system, user};
    const FactorySettings settings = ReadFactorySettings(paths, EnglishTexts());
    EXPECT_EQ(settings.url, c.url) << c.user_text;
    if (*c.problem_says == '\0') {
      EXPECT_EQ(settings.problem, "");
    } else {
      EXPECT_NE(settings.problem.find(c.problem_says), std::string::npos) << settings.problem;
    }
  }
  // A system file that is no settings file is said, and the user's still counts.
  std::ofstream(system) << std::string(70 * 1024, '#');
  std::ofstream(user, std::ios::trunc) << "url=postgresql://me@db/test\n";
  const std::string paths[] = {system, user};
  const FactorySettings settings = ReadFactorySettings(paths, EnglishTexts());
  EXPECT_EQ(settings.url, "postgresql://me@db/test");
  EXPECT_NE(settings.problem.find("system.conf: this is not a settings file"), std::string::npos) << settings.problem;
}

TEST(FactorySettings, ReadsTheUrlLine) {
  struct Case {
    const char* text;
    const char* url;
  };
  const Case cases[] = {
      {"url=postgresql://station@db.example/line3\n", "postgresql://station@db.example/line3"},
      {"# the line's server\n\n  url = postgresql://db.example/line3  \r\n", "postgresql://db.example/line3"},
      {"retries=3\nurl=postgresql://db.example/old\nurl=postgresql://db.example/new", "postgresql://db.example/new"},
      {"#url=postgresql://db.example/line3\n", ""},
      {"urls=postgresql://db.example/line3\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const FactorySettings settings = ParseFactorySettings(c.text, "history.conf", EnglishTexts());
    EXPECT_EQ(settings.url, c.url) << c.text;
    EXPECT_EQ(settings.problem, "") << c.text;
  }
}

TEST(FactorySettings, RefusesAUrlThatCannotBeUsedAndSaysWhere) {
  const FactorySettings with_password = ParseFactorySettings(
      "# factory\nurl=postgresql://station:s3cr3t@db.example/line3\n", "/home/op/.config/vlx880gw/history.conf", EnglishTexts());
  EXPECT_EQ(with_password.url, "") << "a password in a settings file is never used";
  EXPECT_NE(with_password.problem.find("/home/op/.config/vlx880gw/history.conf, line 2"), std::string::npos)
      << with_password.problem;
  EXPECT_NE(with_password.problem.find("~/.pgpass"), std::string::npos) << with_password.problem;
  EXPECT_EQ(with_password.problem.find("s3cr3t"), std::string::npos) << with_password.problem;

  const FactorySettings other = ParseFactorySettings("url=mysql://db.example/line3\n", "history.conf", EnglishTexts());
  EXPECT_EQ(other.url, "");
  EXPECT_NE(other.problem.find("not a postgresql:// URL"), std::string::npos) << other.problem;
}

// The sentences come from the string table in use: the built-in table words them in Japanese,
// the file's name, its line and the URL's problem each in their place.
TEST(FactorySettings, TheBuiltInTableSaysItInJapanese) {
  const std::unique_ptr<ResourceModule> japanese = LoadBuiltInResources();
  const FactorySettings settings =
      ParseFactorySettings("\nurl=postgresql://station:s3cr3t@db.example/line3\n", "/etc/vlx/history.conf", *japanese);
  EXPECT_EQ(settings.url, "");
  EXPECT_EQ(settings.problem.rfind("/etc/vlx/history.confの2行目: 工場データベースdb.example/line3のアドレスにパスワード", 0), 0u)
      << settings.problem;
  EXPECT_NE(settings.problem.find("~/.pgpass"), std::string::npos) << settings.problem;
  EXPECT_EQ(settings.problem.find("s3cr3t"), std::string::npos) << settings.problem;
  EXPECT_EQ(settings.problem.find('%'), std::string::npos) << "every placeholder filled: " << settings.problem;
}

}  // namespace
}  // namespace vlx
