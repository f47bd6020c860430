// The command line: what each option sets, and how help, version and mistakes end the process.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "resources/resource_reader.h"
#include "update/string_ids.h"
#include "tests/cli/support/command_line.h"

namespace vlx::cli {
namespace {

using cli_test::Parse;

TEST(CliOptionsTest, NoArgumentsRunsASearchInTheProgramFolder) {
  const ParsedCommandLine p = Parse({});
  ASSERT_TRUE(p.run);
  EXPECT_FALSE(p.options.dir);
  EXPECT_TRUE(p.options.ports.empty());
  EXPECT_FALSE(p.options.trace);
  EXPECT_FALSE(p.options.json);
  EXPECT_FALSE(p.options.check);
}

TEST(CliOptionsTest, EveryOptionIsTaken) {
  const ParsedCommandLine p =
      Parse({"--dir", "/srv/update", "--port", "/dev/pts/7", "--trace", "run.trace", "--json", "--check"});
  ASSERT_TRUE(p.run) << p.err;
  EXPECT_EQ(p.options.dir, "/srv/update");
  EXPECT_EQ(p.options.ports, std::vector<std::string>{"/dev/pts/7"});
  EXPECT_EQ(p.options.trace, "run.trace");
  EXPECT_TRUE(p.options.json);
  EXPECT_TRUE(p.options.check);
}

TEST(CliOptionsTest, ValuesMayFollowAnEqualsSign) {
  const ParsedCommandLine p = Parse({"--dir=/a b/c", "--port=/dev/ttyACM0"});
  ASSERT_TRUE(p.run) << p.err;
  EXPECT_EQ(p.options.dir, "/a b/c");
  EXPECT_EQ(p.options.ports, std::vector<std::string>{"/dev/ttyACM0"});
}

TEST(CliOptionsTest, HelpListsTheOptionsAndEveryExitStatus) {
  const ParsedCommandLine p = Parse({"--help"});
  EXPECT_FALSE(p.run);
  EXPECT_EQ(p.exit_status, 0);
  for (const char* text : {"--dir", "--port", "--json", "--check", "--trace", "--version"}) {
    EXPECT_NE(p.out.find(text), std::string::npos) << text;
  }
  EXPECT_NE(p.out.find(ExitStatusTable()), std::string::npos);
  // What an option needs is said in its own words ("With --history:"), never as the parser's
  // note beside its name, where help2man would take it into the manual page's option.
  EXPECT_EQ(p.out.find("Needs:"), std::string::npos) << p.out;
  for (const char* option : {"--serial N ", "--since DATE ", "--html FILE ", "--pdf FILE "}) {
    const std::size_t at = p.out.find(option);
    ASSERT_NE(at, std::string::npos) << option << " in\n" << p.out;
    EXPECT_NE(p.out.find("With --", at), std::string::npos) << option;
  }
}

TEST(CliOptionsTest, VersionIsTheProductVersion) {
  const ParsedCommandLine p = Parse({"--version"});
  EXPECT_FALSE(p.run);
  EXPECT_EQ(p.exit_status, 0);
  EXPECT_EQ(p.out, "vlx880gw-update 1.0.0\n");
}

TEST(CliOptionsTest, MistakesAreUsageErrorsWithAMessage) {
  const std::vector<std::vector<std::string>> mistakes = {
      {"--bogus"}, {"--dir"}, {"--port"}, {"stray"}, {"--trace", ""}, {"-x"}, {"--check", "--check=maybe"},
      {"--dir", ""},
  };
  for (const auto& args : mistakes) {
    const ParsedCommandLine p = Parse(args);
    EXPECT_FALSE(p.run) << args.front();
    EXPECT_EQ(p.exit_status, ToInt(ExitStatus::kUsage)) << args.front();
    EXPECT_FALSE(p.err.empty()) << args.front();
    EXPECT_TRUE(p.err.starts_with("vlx880gw-update: ")) << p.err;
  }
}

// The parser's errors and ours in the string table's words, with the program's name, in the
// language of the texts given (the built-in Japanese here); the line after them points at
// --help.
TEST(CliOptionsTest, UsageErrorsAreTheStringTablesWithTheProgramsName) {
  const struct {
    std::vector<std::string> args;
    UsageError error;
  } cases[] = {
      {{"--bogus"}, {kStrArgUnknownOption, {"--bogus"}, ""}},
      {{"stray"}, {kStrArgUnexpected, {"stray"}, ""}},
      {{"--history", "--json", "--csv"}, {kStrArgNotTogether, {"--json", "--csv"}, ""}},
      {{"--csv"}, {kStrArgNeeds, {"--csv", "--history"}, ""}},
      {{"--dir"}, {kStrArgMissingValue, {"--dir"}, ""}},
      {{"--report", "x", "--html", "a.html"}, {kStrArgBadValue, {"--report", "x"}, ""}},
      {{"--history", "--serial", "zz"}, {kStrArgBadSerial, {"zz"}, "--serial"}},
      {{"--trace", ""}, {kStrArgEmptyFile, {}, "--trace"}},
      {{"--all", "--port", "/dev/ttyACM0"}, {kStrArgNotTogether, {"--all", "--port"}, ""}},
  };
  const std::unique_ptr<ResourceModule> japanese = LoadBuiltInResources();
  for (const auto& c : cases) {
    const ParsedCommandLine p = Parse(c.args);
    ASSERT_TRUE(p.error) << c.args.front();
    EXPECT_EQ(p.error->id, c.error.id) << p.err;
    EXPECT_EQ(p.error->values, c.error.values) << p.err;
    EXPECT_EQ(p.error->subject, c.error.subject) << p.err;
    EXPECT_EQ(p.err, UsageErrorText(*japanese, *p.error));
  }

  const UsageError excludes{kStrArgNotTogether, {"--json", "--csv"}, ""};
  EXPECT_EQ(UsageErrorText(*japanese, excludes),
            "vlx880gw-update: --jsonと--csvは同時に指定できません。どちらか一つにして下さい。\n"
            "vlx880gw-update: 'vlx880gw-update --help'で使い方を確かめて下さい。\n");
  // What comes from the command line reaches the terminal only through the filter.
  const UsageError unknown{kStrArgUnknownOption, {"--\x1b[2Jx"}, ""};
  EXPECT_EQ(UsageErrorText(*japanese, unknown).find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vlx::cli
