#include "platform/win32/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace vlx::win32 {
namespace {

std::atomic<bool> stop_requested{false};
const char* stop_notice = nullptr;

BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
  // The handler runs on a thread of its own that the system starts for the event.
  if (!stop_requested.exchange(true) && stop_notice != nullptr) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), stop_notice, static_cast<DWORD>(std::strlen(stop_notice)),
              &written, nullptr);
  }
  return TRUE;
}

}  // namespace

bool InstallStopSignals(const char* notice) {
  stop_notice = notice;
  return SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

bool StopRequested() { return stop_requested.load(); }

}  // namespace vlx::win32
