// The session's end while a program holds on: the hidden window answers the system the
// documented way, and an ending session waits for the program until it lets go. (The console
// window's close event cannot be sent to a test program under Wine; it waits on the same
// hold.) The window is asked for also under Wine, where the programs make none
// (stop_signals_under_wine_test.cpp).
#include "platform/win32/stop_signals.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vlx::win32 {
namespace {

TEST(StopSignals, SessionEndIsHeldOffUntilTheProgramLetsGo) {
  ASSERT_TRUE(InstallStopSignals(nullptr, SessionEndWindow::kAlways));
  const HWND window = FindWindowW(kSessionEndWindowClass, nullptr);
  ASSERT_NE(window, nullptr) << "no top-level window hears of the session's end";
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(StopRequested());

  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE) << "logoff not held off";
  EXPECT_TRUE(StopRequested());

  // The session ends all the same: the answer waits for the program. A short wait shows that
  // it has not come; the release lets it come.
  DWORD_PTR answer = 1;
  EXPECT_EQ(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 300, &answer), 0)
      << "WM_ENDSESSION returned while the program held on";
  ReleaseStopHold();
  EXPECT_NE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10'000, &answer), 0);
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE) << "once released, the session may end";
}

}  // namespace
}  // namespace vlx::win32
