#include "platform/win32/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/win32/session_end_reason.h"
#include "platform/win32/utf.h"
#include "platform/win32/wine_host.h"

namespace vlx::win32 {
namespace {

std::atomic<bool> stop_requested{false};
const char* stop_notice = nullptr;
// Manual-reset, set by ReleaseStopHold; never set while the program must not be cut.
HANDLE released = nullptr;
HWND session_window = nullptr;
bool handler_installed = false;

void RequestStop() {
  if (!stop_requested.exchange(true) && stop_notice != nullptr) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), stop_notice, static_cast<DWORD>(std::strlen(stop_notice)), &written,
              nullptr);
  }
}

void WaitUntilReleased() {
  if (released != nullptr) WaitForSingleObject(released, INFINITE);
}

bool Released() { return released == nullptr || WaitForSingleObject(released, 0) == WAIT_OBJECT_0; }

BOOL WINAPI OnConsoleControl(DWORD event) {
  // The handler runs on a thread of its own that the system starts for the event.
  RequestStop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends as soon as this returns, whatever it answers.
    WaitUntilReleased();
  }
  return TRUE;
}

LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      RequestStop();
      return Released() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The session ends once this returns (wparam TRUE): the run finishes first.
      if (wparam != FALSE) WaitUntilReleased();
      return 0;
    case WM_APP:  // from ReleaseStopHold: the reason belongs to this thread's window
      ShutdownBlockReasonDestroy(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

DWORD WINAPI SessionWindowThread(void* ready) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = OnSessionMessage;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kSessionEndWindowClass;
  // A top-level window that is never shown: only top-level windows hear of the session's end.
  HWND window = RegisterClassW(&window_class) != 0
                    ? CreateWindowExW(0, kSessionEndWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                      window_class.hInstance, nullptr)
                    : nullptr;
  if (window != nullptr) {
    const std::wstring reason = ToWide(SessionEndHoldReason());
    if (!reason.empty() && !Released()) ShutdownBlockReasonCreate(window, reason.c_str());
  }
  session_window = window;
  SetEvent(static_cast<HANDLE>(ready));
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

void StartSessionWindow() {
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return;
  const HANDLE thread = CreateThread(nullptr, 0, SessionWindowThread, ready, 0, nullptr);
  // The window exists (or has failed) before the program starts what must not be cut.
  if (thread != nullptr) {
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(ready);
}

}  // namespace

bool InstallStopSignals(const char* notice, SessionEndWindow window) {
  stop_notice = notice;
  if (released == nullptr) released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (session_window == nullptr && (window == SessionEndWindow::kAlways || !RunsUnderWine())) StartSessionWindow();
  if (!handler_installed) handler_installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
  return handler_installed;
}

bool StopRequested() { return stop_requested.load(); }

void ReleaseStopHold() {
  if (released != nullptr) SetEvent(released);
  if (session_window != nullptr) PostMessageW(session_window, WM_APP, 0, 0);
}

}  // namespace vlx::win32
