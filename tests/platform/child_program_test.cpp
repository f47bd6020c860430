// A helper program run to its end: what it was given arrives, what it wrote comes back, and
// each way it can end (not started, an exit status, a signal, too long, too much) is told
// apart, without ever ending the caller.
#include "platform/posix/child_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace vlx::posix {
namespace {

using namespace std::chrono_literals;

TEST(ChildProgram, HandsTheInputOverAndCollectsBothStreams) {
  // More than a pipe holds in either direction, so that writing and reading must interleave.
  std::string input(3 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < input.size(); i += 4096) input[i] = static_cast<char>('a' + i / 4096 % 26);
  const ChildProgramRun run =
      RunChildProgram("/bin/sh", {"-c", "cat; echo said >&2"}, input, 30s, 8 * 1024 * 1024);
  EXPECT_EQ(run.start_error, 0);
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, input);
  EXPECT_EQ(run.err, "said\n");
}

TEST(ChildProgram, TellsEveryWayItEnds) {
  const struct {
    const char* name;
    std::string program;
    std::string script;
    std::chrono::milliseconds limit;
    std::size_t output_limit;
    int start_error, exit_status, signal;
    bool timed_out, too_much;
  } cases[] = {
      {"missing", "/nonexistent/vlx880gw-report-pdf", "", 5s, 1024, ENOENT, -1, 0, false, false},
      {"not a program", "/etc/passwd", "", 5s, 1024, EACCES, -1, 0, false, false},
      {"exit status", "/bin/sh", "exit 3", 5s, 1024, 0, 3, 0, false, false},
      {"signal", "/bin/sh", "kill -TERM $$", 5s, 1024, 0, -1, SIGTERM, false, false},
      {"too long", "/bin/sh", "exec sleep 30", 300ms, 1024, 0, -1, SIGKILL, true, false},
      {"too much", "/bin/sh", "exec yes", 10s, 4096, 0, -1, SIGKILL, false, true},
  };
  for (const auto& c : cases) {
    const ChildProgramRun run = RunChildProgram(c.program, {"-c", c.script}, "", c.limit, c.output_limit);
    EXPECT_EQ(run.start_error, c.start_error) << c.name;
    EXPECT_EQ(run.exit_status, c.exit_status) << c.name;
    EXPECT_EQ(run.signal, c.signal) << c.name;
    EXPECT_EQ(run.timed_out, c.timed_out) << c.name;
    EXPECT_EQ(run.too_much_output, c.too_much) << c.name;
    EXPECT_FALSE(run.succeeded()) << c.name;
    EXPECT_LE(run.out.size(), c.output_limit) << c.name;
  }
}

// A child that reads nothing of a large input: the caller is not ended by SIGPIPE, and the
// child's own answer stands.
TEST(ChildProgram, AChildThatStopsReadingDoesNotEndTheCaller) {
  ASSERT_NE(std::signal(SIGPIPE, SIG_DFL), SIG_ERR);
  const ChildProgramRun run =
      RunChildProgram("/bin/sh", {"-c", "exec 0<&-; echo done"}, std::string(1024 * 1024, 'x'), 10s, 1024);
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, "done\n");
}

}  // namespace
}  // namespace vlx::posix
