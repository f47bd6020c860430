#include "history/factory_settings.h"

#include <gtest/gtest.h>

namespace vlx {
namespace {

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
    const FactorySettings settings = ParseFactorySettings(c.text, "history.conf");
    EXPECT_EQ(settings.url, c.url) << c.text;
    EXPECT_EQ(settings.problem, "") << c.text;
  }
}

TEST(FactorySettings, RefusesAUrlThatCannotBeUsedAndSaysWhere) {
  const FactorySettings with_password = ParseFactorySettings(
      "# factory\nurl=postgresql://station:s3cr3t@db.example/line3\n", "/home/op/.config/vlx880gw/history.conf");
  EXPECT_EQ(with_password.url, "") << "a password in a settings file is never used";
  EXPECT_NE(with_password.problem.find("/home/op/.config/vlx880gw/history.conf, line 2"), std::string::npos)
      << with_password.problem;
  EXPECT_NE(with_password.problem.find("~/.pgpass"), std::string::npos) << with_password.problem;
  EXPECT_EQ(with_password.problem.find("s3cr3t"), std::string::npos) << with_password.problem;

  const FactorySettings other = ParseFactorySettings("url=mysql://db.example/line3\n", "history.conf");
  EXPECT_EQ(other.url, "");
  EXPECT_NE(other.problem.find("not a postgresql:// URL"), std::string::npos) << other.problem;
}

}  // namespace
}  // namespace vlx
