// The dialog base over Win32, on the system's own dialog manager (Wine's null graphics driver
// here): initialisation, handlers and the default buttons, ends asked for during a handler,
// ending during initialisation, the keyboard while a handler dispatches messages, timers by
// id, the system menu and its commands, close requests.
#include "platform/win32/dialog_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

namespace vlx {
namespace {

constexpr std::uint32_t kTemplate = 300;
constexpr int kRun = 50;
constexpr int kBar = 52;
constexpr int kLink = 53;
constexpr std::uint32_t kProbeCommand = 0x0010;

DialogControl Control(std::u16string class_name, std::uint32_t id, std::u16string text, std::uint32_t style,
                      std::int16_t x, std::int16_t y) {
  DialogControl control;
  control.class_name = std::move(class_name);
  control.id = id;
  control.text.text = std::move(text);
  control.style = WS_CHILD | WS_VISIBLE | style;
  control.x = x;
  control.y = y;
  control.cx = 50;
  control.cy = 14;
  return control;
}

class OneDialog final : public ResourceModule {
 public:
  explicit OneDialog(std::uint32_t extra_style = 0) {
    dialog_.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE | extra_style;
    dialog_.cx = 200;
    dialog_.cy = 100;
    dialog_.point_size = 9;
    dialog_.typeface = u"MS Shell Dlg";
    dialog_.caption = u"Probe";
    dialog_.controls = {
        Control(u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 80),
        Control(u"Button", kRun, u"Run", WS_TABSTOP, 5, 5),
        Control(u"msctls_progress32", kBar, u"", WS_BORDER, 5, 25),
        Control(u"SysLink", kLink, u"<a>link</a>", WS_TABSTOP, 5, 45),
    };
  }
  std::optional<std::u16string> FindString(std::uint32_t) const override { return std::nullopt; }
  std::optional<DialogTemplate> FindDialog(std::uint32_t id) const override {
    if (id != kTemplate) return std::nullopt;
    return dialog_;
  }
  std::optional<IconGroup> FindIcon(std::uint32_t) const override { return std::nullopt; }

 private:
  DialogTemplate dialog_;
};

class ProbeDialog final : public DialogBase {
 public:
  explicit ProbeDialog(const ResourceModule& resources, ParentWindow* parent = nullptr)
      : DialogBase(resources, kTemplate, parent) {
    OnCommand(kRun, BN_CLICKED, [this] {
      log.push_back("run");
      if (during_run) during_run();
      log.push_back("run done");
    });
  }

  std::vector<std::string> log;
  std::function<void()> during_run;
  std::function<bool()> init;
  std::vector<std::uint32_t> ticks;
  std::vector<std::uint32_t> sys_commands;
  ProgressCtrl bar;

  using DialogBase::EndDialog;
  using DialogBase::ExitProgram;
  using DialogBase::KillTimer;
  using DialogBase::SetTimer;

 protected:
  bool OnInitDialog() override {
    log.push_back(GetDlgItem(kRun) != nullptr ? "init with controls" : "init without controls");
    DialogBase::OnInitDialog();
    if (HasSystemMenu()) {
      GetSystemMenu()->AppendSeparator();
      GetSystemMenu()->AppendItem(kProbeCommand, u"&Probe...");
    }
    return init ? init() : true;
  }
  void DoDataExchange(DataExchange& exchange) override { exchange.Control(kBar, bar); }
  void OnTimer(std::uint32_t timer_id) override { ticks.push_back(timer_id); }
  void OnSysCommand(std::uint32_t command_id) override {
    sys_commands.push_back(command_id & 0xFFF0u);
    DialogBase::OnSysCommand(command_id);
  }
};

// Runs `steps` from the dialog's own message loop once it is shown.
void PostSteps(ProbeDialog& dialog, std::function<void()> steps) {
  static std::function<void()> pending;
  pending = std::move(steps);
  static ProbeDialog* target = nullptr;
  target = &dialog;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (pending) {
      auto run = std::move(pending);
      pending = nullptr;
      run();
    }
  });
  (void)target;
}

void Click(const ProbeDialog& dialog, int id) {
  SendMessageW(dialog.Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

TEST(Win32DialogBase, MissingTemplateFailsWithoutAWindow) {
  OneDialog resources;
  DialogBase dialog(resources, 999);
  EXPECT_EQ(dialog.DoModal(), kDialogCreateFailed);
  EXPECT_EQ(dialog.Window(), nullptr);
  EXPECT_FALSE(dialog.CreateFailure().empty());
}

TEST(Win32DialogBase, InitialisationSeesControlsBindsTheBarAndKeepsTheWindowHidden) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.log, std::vector<std::string>{"init with controls"});
  ASSERT_TRUE(dialog.bar.IsAttached());
  dialog.bar.SetRange(0, 100);
  dialog.bar.SetPos(250);
  EXPECT_EQ(dialog.bar.GetPos(), 100);
  // Shown only by the modal run, although the template asks for WS_VISIBLE.
  EXPECT_FALSE(IsWindowVisible(dialog.Window()));
  wchar_t link_class[32] = {};
  GetClassNameW(dialog.GetDlgItem(kLink), link_class, 32);
  EXPECT_EQ(lstrcmpiW(link_class, WC_LINK), 0);
}

TEST(Win32DialogBase, BoundHandlersRunAndOkEndsTheModalRun) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  PostSteps(dialog, [&] {
    EXPECT_TRUE(IsWindowVisible(dialog.Window()));
    Click(dialog, kRun);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls", "run", "run done"}));
  EXPECT_EQ(dialog.Window(), nullptr);
}

TEST(Win32DialogBase, EndsAndCloseRequestsDuringAHandlerWaitForIt) {
  for (const bool by_close_request : {false, true}) {
    SCOPED_TRACE(by_close_request ? "WM_CLOSE" : "EndDialog");
    OneDialog resources;
    ProbeDialog dialog(resources);
    dialog.during_run = [&] {
      if (by_close_request) {
        PostMessageW(dialog.Window(), WM_CLOSE, 0, 0);
        dialog.DispatchPendingMessages();
      } else {
        dialog.EndDialog(7);
      }
      EXPECT_FALSE(dialog.HasEnded());
      dialog.log.push_back("still running");
    };
    PostSteps(dialog, [&] { Click(dialog, kRun); });
    EXPECT_EQ(dialog.DoModal(), by_close_request ? IDCANCEL : 7);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls", "run", "still running", "run done"}));
  }
}

TEST(Win32DialogBase, ExitDuringInitialisationNeverShowsTheWindow) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  dialog.init = [&] {
    dialog.ExitProgram(0);
    EXPECT_FALSE(IsWindowVisible(dialog.Window()));
    return false;
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.RequestedExitStatus(), 0);
  EXPECT_EQ(dialog.Window(), nullptr);
}

TEST(Win32DialogBase, KeysDoNothingWhileAHandlerDispatchesMessages) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  int depth = 0;
  dialog.during_run = [&] {
    if (++depth > 1) return;  // a second press would show as a nested run
    // Space on the focused button would press it; Enter and Esc would end the dialog.
    SetFocus(dialog.GetDlgItem(kRun));
    for (const int key : {VK_SPACE, VK_RETURN, VK_ESCAPE}) {
      PostMessageW(dialog.GetDlgItem(kRun), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
      PostMessageW(dialog.GetDlgItem(kRun), WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001));
    }
    dialog.DispatchPendingMessages();
  };
  PostSteps(dialog, [&] {
    Click(dialog, kRun);
    EXPECT_FALSE(dialog.HasEnded());
    EXPECT_TRUE(dialog.KeyboardHandlingEnabled());
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls", "run", "run done"}));
}

TEST(Win32DialogBase, TimersTickByIdUntilKilled) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  dialog.during_run = [&] {
    dialog.SetTimer(1234, 10);
    EXPECT_TRUE(dialog.IsTimerRunning(1234));
    const DWORD until = GetTickCount() + 2000;
    while (dialog.ticks.size() < 2 && GetTickCount() < until) {
      dialog.DispatchPendingMessages();
      Sleep(5);
    }
    dialog.KillTimer(1234);
    EXPECT_FALSE(dialog.IsTimerRunning(1234));
  };
  PostSteps(dialog, [&] {
    Click(dialog, kRun);
    Click(dialog, IDOK);
  });
  dialog.DoModal();
  ASSERT_GE(dialog.ticks.size(), 2u);
  for (const std::uint32_t id : dialog.ticks) EXPECT_EQ(id, 1234u);
}

TEST(Win32DialogBase, TheSystemMenuExistsOnlyWithItsStyleAndSendsItsCommands) {
  {
    OneDialog resources;
    ProbeDialog dialog(resources);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetSystemMenu(), nullptr);
  }
  OneDialog resources(WS_SYSMENU);
  ProbeDialog dialog(resources);
  PostSteps(dialog, [&] {
    HMENU menu = ::GetSystemMenu(dialog.Window(), FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), kProbeCommand);
    SendMessageW(dialog.Window(), WM_SYSCOMMAND, kProbeCommand | 0x3, 0);
    SendMessageW(dialog.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.sys_commands, (std::vector<std::uint32_t>{kProbeCommand, SC_CLOSE}));
}

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

void ExpectNear(POINT actual, POINT expected, const char* what) {
  EXPECT_LE(std::abs(actual.x - expected.x), 1) << what;
  EXPECT_LE(std::abs(actual.y - expected.y), 1) << what;
}

// As the dialog manager places a DS_CENTER dialog: on the work area without an owner, on the
// owner's window with one.
TEST(Win32DialogBase, TheDialogIsCentredOnTheScreenOrOnItsOwner) {
  OneDialog resources;
  ProbeDialog owner(resources);
  ASSERT_TRUE(owner.Create());
  RECT window{};
  GetWindowRect(owner.Window(), &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(owner.Window(), MONITOR_DEFAULTTOPRIMARY), &monitor));
  ExpectNear(CentreOf(window), CentreOf(monitor.rcWork), "on the screen");

  SetWindowPos(owner.Window(), nullptr, 20, 30, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(owner.Window(), SW_SHOWNA);
  ProbeDialog owned(resources, &owner);
  ASSERT_TRUE(owned.Create());
  RECT owner_window{};
  GetWindowRect(owner.Window(), &owner_window);
  GetWindowRect(owned.Window(), &window);
  ExpectNear(CentreOf(window), CentreOf(owner_window), "on the owner");
}

// While the end is held (a run under way), the session is asked to wait; when it ends anyway,
// the answer to WM_ENDSESSION waits for the work before the end becomes a close request. That
// the system shows the reason and grants the time is Windows' part (Wine only accepts the
// reason): not shown here.
TEST(Win32DialogBase, TheSessionIsHeldOffWhileHeldAndItsEndWaitsForTheWork) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  int checks = 0;
  std::vector<SessionEndEvent> events;
  dialog.SetSessionEndGuard(SessionEndGuard{u"an update is running", [&] { return ++checks < 3; },
                                            [&](SessionEndEvent event) { events.push_back(event); }});
  int checks_when_answered = 0;
  PostSteps(dialog, [&] {
    EXPECT_EQ(SendMessageW(dialog.Window(), WM_QUERYENDSESSION, 0, 0), TRUE);  // nothing held yet
    dialog.HoldSessionEnd();
    EXPECT_EQ(SendMessageW(dialog.Window(), WM_QUERYENDSESSION, 0, 0), FALSE);
    SendMessageW(dialog.Window(), WM_ENDSESSION, TRUE, 0);
    checks_when_answered = checks;
    dialog.ReleaseSessionEnd();
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(checks_when_answered, 3);
  EXPECT_EQ(events, (std::vector<SessionEndEvent>{SessionEndEvent::kAskedToWait, SessionEndEvent::kEndingDuringRun,
                                                  SessionEndEvent::kWorkFinished}));
  EXPECT_EQ(dialog.sys_commands, std::vector<std::uint32_t>{SC_CLOSE});
}

TEST(Win32DialogBase, ASessionThatEndsWithNothingHeldIsAPlainCloseRequest) {
  OneDialog resources;
  ProbeDialog dialog(resources);
  bool asked = false;
  dialog.SetSessionEndGuard(SessionEndGuard{u"unused", [&] {
                                              asked = true;
                                              return true;
                                            },
                                            nullptr});
  PostSteps(dialog, [&] {
    SendMessageW(dialog.Window(), WM_ENDSESSION, FALSE, 0);  // the end was cancelled: nothing
    SendMessageW(dialog.Window(), WM_ENDSESSION, TRUE, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(asked);
  EXPECT_EQ(dialog.sys_commands, std::vector<std::uint32_t>{SC_CLOSE});
}

}  // namespace
}  // namespace vlx
