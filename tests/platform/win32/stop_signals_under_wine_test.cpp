// Under Wine the programs hold on without a session-end window, so that no update starts Wine's
// desktop process, which would keep the update's standard error open after it has ended. A
// program of its own: the signals are installed once per process.
#include "platform/win32/stop_signals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/wine_host.h"

namespace vlx::win32 {
namespace {

TEST(StopSignalsUnderWine, TheProgramsMakeNoSessionEndWindow) {
  ASSERT_TRUE(InstallStopSignals());
  const HWND window = FindWindowW(kSessionEndWindowClass, nullptr);
  if (!RunsUnderWine()) {
    EXPECT_NE(window, nullptr) << "on Windows a top-level window must hear of the session's end";
    return;
  }
  EXPECT_EQ(window, nullptr) << "a window of the program starts Wine's desktop process";
}

}  // namespace
}  // namespace vlx::win32
