#include "desktop/desktop_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlx {
namespace {

TEST(DesktopArguments, ReadsPortFolderAndFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> port;
    std::optional<std::string> dir;
  };
  const std::vector<Case> cases = {
      {{"p"}, {}, {}},
      {{"p", "--port", "COM5"}, "COM5", {}},
      {{"p", "--port=COM12", "--dir=C:\\アップデート"}, "COM12", "C:\\アップデート"},
      {{"p", "C:\\files\\UpDateMng.txt"}, {}, "C:\\files"},
      {{"p", "C:\\UpDateMng.txt"}, {}, "C:\\"},
      {{"p", "UpDateMng.txt"}, {}, "."},
      {{"p", "--", "-odd\\UpDateMng.txt"}, {}, "-odd"},
  };
  for (const Case& c : cases) {
    const DesktopArguments parsed = ParseDesktopArguments(c.arguments);
    EXPECT_EQ(parsed.error, "") << c.arguments.back();
    EXPECT_EQ(parsed.port, c.port) << c.arguments.back();
    EXPECT_EQ(parsed.dir, c.dir) << c.arguments.back();
  }
}

TEST(DesktopArguments, RefusesWhatItCannotMeanWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"p", "--port"},           {"p", "--port", ""},        {"p", "--dir", "a", "--dir", "b"},
      {"p", "--dir", "a", "f"},  {"p", "one", "two"},        {"p", "--verbose"},
      {"p", "--port=COM1", "--port=COM2"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    EXPECT_NE(ParseDesktopArguments(arguments).error, "") << arguments.back();
  }
}

TEST(DesktopArguments, HelpAndVersionNeedNoWindow) {
  EXPECT_TRUE(ParseDesktopArguments({"p", "--help"}).help);
  EXPECT_TRUE(ParseDesktopArguments({"p", "-h"}).help);
  EXPECT_TRUE(ParseDesktopArguments({"p", "--version"}).version);
  EXPECT_NE(DesktopArgumentsHelp().find("--port COMn"), std::string::npos);
  EXPECT_EQ(DesktopArgumentsVersion().back(), '\n');
}

}  // namespace
}  // namespace vlx
