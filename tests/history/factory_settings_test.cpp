#include "history/factory_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "resources/resource_reader.h"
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
