#include "desktop/desktop_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/string_ids.h"
#include "vlx_version.h"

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
      {{"p", "UpDateMng.txt"}, {}, "."},
      {{"p", "/srv/files/UpDateMng.txt"}, {}, "/srv/files"},
      {{"p", "/UpDateMng.txt"}, {}, "/"},
      // Bytes that are no UTF-8 (a Linux folder named in another encoding) pass unchanged.
      {{"p", "--dir", "/srv/\xE5\xFF"}, {}, "/srv/\xE5\xFF"},
      {{"p", "/srv/\xE5\xFF/UpDateMng.txt"}, {}, "/srv/\xE5\xFF"},
#if defined(_WIN32)
      {{"p", "C:\\files\\UpDateMng.txt"}, {}, "C:\\files"},
      {{"p", "C:\\UpDateMng.txt"}, {}, "C:\\"},
      {{"p", "--", "-odd\\UpDateMng.txt"}, {}, "-odd"},
#else
      // A backslash is part of a Linux file name.
      {{"p", "--", "-odd\\UpDateMng.txt"}, {}, "."},
#endif
  };
  for (const Case& c : cases) {
    const DesktopArguments parsed = ParseDesktopArguments(c.arguments);
    EXPECT_FALSE(parsed.error) << c.arguments.back();
    EXPECT_EQ(parsed.port, c.port) << c.arguments.back();
    EXPECT_EQ(parsed.dir, c.dir) << c.arguments.back();
  }
}

TEST(DesktopArguments, ReadsTheHistoryOptions) {
  const DesktopArguments chosen = ParseDesktopArguments({"p", "--history-db=/srv/h.sqlite3", "--dir", "d"});
  EXPECT_FALSE(chosen.error);
  EXPECT_EQ(chosen.history_db, "/srv/h.sqlite3");
  EXPECT_EQ(chosen.dir, "d");
  EXPECT_FALSE(chosen.no_history);
  const DesktopArguments none = ParseDesktopArguments({"p", "--no-history"});
  EXPECT_FALSE(none.error);
  EXPECT_TRUE(none.no_history);
  EXPECT_EQ(none.history_db, std::nullopt);
}

TEST(DesktopArguments, RefusesWhatItCannotMeanWithAReason) {
  struct Case {
    std::vector<std::string> arguments;
    DesktopArguments::Error error;
  };
  // The string that says why, and the part of the command line it names.
  const std::vector<Case> cases = {
      {{"p", "--port"}, {kStrArgMissingValue, "--port"}},
      {{"p", "--port", ""}, {kStrArgOneValue, "--port"}},
      {{"p", "--dir", "a", "--dir", "b"}, {kStrArgOneValue, "--dir"}},
      {{"p", "--dir", "a", "f"}, {kStrArgDirAndFile, ""}},
      {{"p", "one", "two"}, {kStrArgUnexpected, "two"}},
      {{"p", "--verbose"}, {kStrArgUnknownOption, "verbose"}},
      {{"p", "---"}, {kStrArgUnknownOption, "---"}},
      {{"p", "--port=COM1", "--port=COM2"}, {kStrArgOneValue, "--port"}},
      {{"p", ""}, {kStrArgEmptyFile, ""}},
      {{"p", "--history-db"}, {kStrArgMissingValue, "--history-db"}},
      {{"p", "--history-db="}, {kStrArgOneValue, "--history-db"}},
      {{"p", "--history-db", "a", "--no-history"}, {kStrArgHistoryDbAndNone, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDesktopArguments(c.arguments).error, std::optional(c.error)) << c.arguments.back();
  }
}

TEST(DesktopArguments, TheStationTakesAPortPerUnit) {
  const DesktopArguments station =
      ParseDesktopArguments({"p", "--station", "--dir", "/srv", "--port", "/dev/pts/3", "--port=/dev/pts/4"});
  EXPECT_FALSE(station.error);
  EXPECT_TRUE(station.station);
  EXPECT_EQ(station.dir, "/srv");
  EXPECT_EQ(station.ports, (std::vector<std::string>{"/dev/pts/3", "/dev/pts/4"}));
  EXPECT_EQ(station.port, "/dev/pts/3");

  const DesktopArguments dialog = ParseDesktopArguments({"p", "--port", "COM5"});
  EXPECT_FALSE(dialog.station);
  EXPECT_EQ(dialog.ports, std::vector<std::string>{"COM5"});
  EXPECT_EQ(ParseDesktopArguments({"p", "--station", "--port", ""}).error, std::optional(DesktopArguments::Error{kStrArgOneValue, "--port"}));
}

TEST(DesktopArguments, HelpAndVersionNeedNoWindow) {
  EXPECT_TRUE(ParseDesktopArguments({"p", "--help"}).help);
  EXPECT_TRUE(ParseDesktopArguments({"p", "-h"}).help);
  EXPECT_TRUE(ParseDesktopArguments({"p", "--version"}).version);
  EXPECT_EQ(DesktopArgumentsHelp().rfind("Usage: VLX880GW_Ostrevin [options] [FILE]\n", 0), 0u);
  EXPECT_NE(DesktopArgumentsHelp().find("--port <PATH>"), std::string::npos);
  EXPECT_EQ(DesktopArgumentsVersion(), "VLX880GW_Ostrevin " VLX_VERSION_TEXT "\n");
}

}  // namespace
}  // namespace vlx
