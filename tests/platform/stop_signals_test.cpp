// What a stop signal does to the command-line updater: it ends the program at once unless an
// update sequence is under way, which it waits for. Each case runs in a child process (a
// death test), since the signal may end it.
#include "platform/posix/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "update/run_under_way.h"

namespace vlx::posix {
namespace {

void RaiseAndReport(StopSignalMode mode, bool run_under_way, int signal_number) {
  InstallStopSignals(nullptr, mode);
  {
    std::optional<RunUnderWay> run;
    if (run_under_way) run.emplace();
    raise(signal_number);
  }
  // Still alive: the flag must tell what arrived.
  std::exit(StopSignal() == signal_number ? 0 : 1);
}

TEST(StopSignalsDeathTest, EndAtOnceUnlessARunIsUnderWay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(RaiseAndReport(StopSignalMode::kEndUnlessRunUnderWay, false, signal_number),
                ::testing::KilledBySignal(signal_number), "")
        << signal_number;
    EXPECT_EXIT(RaiseAndReport(StopSignalMode::kEndUnlessRunUnderWay, true, signal_number),
                ::testing::ExitedWithCode(0), "")
        << signal_number;
    // The simulator's and the desktop's loops look at the flag themselves.
    EXPECT_EXIT(RaiseAndReport(StopSignalMode::kFlagOnly, false, signal_number), ::testing::ExitedWithCode(0), "")
        << signal_number;
  }
}

TEST(StopSignalsDeathTest, AStopHeldOffByARunDoesNotEndTheReportAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallStopSignals(nullptr, StopSignalMode::kEndUnlessRunUnderWay);
        { const RunUnderWay run; raise(SIGTERM); }
        // The run has finished; its report is written, and the program ends by itself.
        std::exit(StopRequested() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace vlx::posix
