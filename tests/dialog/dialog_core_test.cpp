/*
 * Tests DialogCore through RecordingDialog, a subclass whose window-layer overrides append strings
 * to a log, so each test compares the exact sequence of calls the core makes during Create,
 * DoModal, command dispatch and ending. OneTemplate serves a single dialog template with a chosen
 * style. Tests inject behaviour through std::function members. on_init supplies the
 * initialisation's result, in_modal_loop runs inside RunModalLoop, and pending runs inside
 * PumpPendingMessages. That last hook lets a test send a close request while a handler is still
 * running.
 */
#include "platform/dialog/dialog_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "update/message_box_types.h"

namespace vlx {

// The progress bar of the test's window layer: only whether it was bound.
class ProgressCtrl {
 public:
  // Stays 0 until BindProgressCtrl stores the id it was bound to; the tests expect 42, the id
  // DoDataExchange passes.
  int bound_to = 0;
};

namespace {

// FindDialog answers only this id, so kTemplate + 1 gives the missing-template case.
constexpr std::uint32_t kTemplate = 7;
// Its low four bits are clear, so the 0xFFF0 mask in OnSysCommand matches it.
constexpr std::uint32_t kAboutCommand = 0x0010;

class OneTemplate final : public ResourceModule {
 public:
  explicit OneTemplate(std::uint32_t style) : style_(style) {}
  std::optional<std::u16string> FindString(std::uint32_t) const override { return std::nullopt; }
  std::optional<DialogTemplate> FindDialog(std::uint32_t id) const override {
    if (id != kTemplate) return std::nullopt;
    DialogTemplate dialog;
    dialog.style = style_;
    return dialog;
  }
  std::optional<IconGroup> FindIcon(std::uint32_t) const override { return std::nullopt; }

 private:
  std::uint32_t style_;
};

// A window layer that keeps a log of what the core asks of it; the test's dialog code is the
// lambdas it is given.
class RecordingDialog : public DialogCore {
 public:
  explicit RecordingDialog(const ResourceModule& resources, std::uint32_t template_id = kTemplate)
      : DialogCore(resources, template_id) {}

  std::vector<std::string> log;
  // With this default of true, Create logs "shown, focus first".
  std::function<bool()> on_init = [] { return true; };
  std::function<void()> in_modal_loop;
  std::function<void()> pending;
  bool refuse_window = false;
  ProgressCtrl progress;

  // The dialog code's own calls, opened for the test.
  using DialogCore::DispatchCommand;
  using DialogCore::DispatchNotify;
  using DialogCore::EndDialog;
  using DialogCore::ExitProgram;
  using DialogCore::OnCommand;
  using DialogCore::OnNotify;

  void AddCommandKey(CommandKey, std::uint32_t) override {}
  bool IsTimerRunning(std::uint32_t) const override { return false; }
  std::u16string GetDlgItemText(int) const override { return {}; }
  void BindProgressCtrl(int id, ProgressCtrl& control) override { control.bound_to = id; }

 protected:
  // Runs the base first, then returns on_init's answer as the initialisation's result.
  bool OnInitDialog() override {
    DialogCore::OnInitDialog();
    return on_init();
  }
  // SaveAndValidate true means reading from the controls. The OK case logs "exchange from
  // controls" before closing, while Cancel closes without any exchange.
  void DoDataExchange(DataExchange& exchange) override {
    log.push_back(exchange.SaveAndValidate() ? "exchange from controls" : "exchange to controls");
    exchange.Control(42, progress);
  }
  // Masking the low four bits sends SC_CLOSE | 0x2 to the base like a plain SC_CLOSE. The about
  // command is handled here and never ends the dialog.
  void OnSysCommand(std::uint32_t command_id) override {
    if ((command_id & 0xFFF0u) == kAboutCommand) {
      log.push_back("about");
      return;
    }
    DialogCore::OnSysCommand(command_id);
  }
  void SetDlgItemText(int, std::u16string_view) override {}
  void EnableDlgItem(int, bool) override {}
  void SetWindowText(std::u16string_view) override {}
  void SetWindowIcons(std::uint32_t) override {}
  void SetTimer(std::uint32_t, std::uint32_t) override {}
  void KillTimer(std::uint32_t) override {}

  // When refused, nothing is logged, and the failure text is what CreateFailure reports.
  bool MakeWindow(const DialogTemplate&, std::string& failure) override {
    if (refuse_window) {
      failure = "refused";
      return false;
    }
    log.push_back("make window");
    return true;
  }
  void WindowInitialised(bool focus_first) override { log.push_back(focus_first ? "shown, focus first" : "shown"); }
  void DiscardWindow() override { log.push_back("discard window"); }
  // Always returns IDCANCEL. Yet DoModal returns IDOK in the OK case, so its result comes from the
  // end request, not from this value.
  int RunModalLoop() override {
    log.push_back("modal loop");
    if (in_modal_loop) in_modal_loop();
    return IDCANCEL;
  }
  // IDOK is 1 and IDCANCEL is 2, hence the logged "close 1" and "close 2".
  void CloseWindow(int result) override { log.push_back("close " + std::to_string(result)); }
  // Logs whether keyboard handling is on at pump time: off inside a handler, back on afterwards.
  void PumpPendingMessages() override {
    log.push_back(KeyboardHandlingEnabled() ? "pump with keys" : "pump without keys");
    if (pending) pending();
  }
  void SessionEndHoldChanged(bool held) override { log.push_back(held ? "hold session" : "release session"); }
};

TEST(DialogCore, CreateRunsTheInitialisationOnceAndBindsTheControls) {
  const OneTemplate resources(WS_SYSMENU);
  RecordingDialog dialog(resources);
  ASSERT_TRUE(dialog.Create());
  // The log holds one "make window" and one exchange, which shows the second Create redid nothing.
  EXPECT_TRUE(dialog.Create());  // a second call makes nothing new
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"make window", "exchange to controls", "shown, focus first"}));
  EXPECT_EQ(dialog.progress.bound_to, 42);
  EXPECT_TRUE(dialog.HasSystemMenu());
  EXPECT_NE(dialog.GetSystemMenu(), nullptr);
  EXPECT_TRUE(dialog.CreateFailure().empty());
}

TEST(DialogCore, AMissingTemplateOrARefusedWindowIsACreateFailureWithItsReason) {
  const OneTemplate resources(0);
  // Asks for id 8, which OneTemplate does not serve, so the failure comes before any window call
  // is logged.
  RecordingDialog missing(resources, kTemplate + 1);
  EXPECT_EQ(missing.DoModal(), kDialogCreateFailed);
  EXPECT_EQ(missing.CreateFailure(), "the template is missing or cannot be used");
  EXPECT_TRUE(missing.log.empty());

  RecordingDialog refused(resources);
  refused.refuse_window = true;
  EXPECT_EQ(refused.DoModal(), kDialogCreateFailed);
  EXPECT_EQ(refused.CreateFailure(), "refused");
  EXPECT_EQ(refused.GetSystemMenu(), nullptr);
  EXPECT_TRUE(refused.log.empty());
}

TEST(DialogCore, ExitProgramDuringTheInitialisationEndsWithoutShowingTheWindow) {
  const OneTemplate resources(0);
  RecordingDialog dialog(resources);
  dialog.on_init = [&dialog] {
    // Asks for exit status 3. The log then shows "close 2" with no "shown" and no "modal loop",
    // and DoModal returns IDCANCEL.
    dialog.ExitProgram(3);
    return false;
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.RequestedExitStatus(), 3);
  EXPECT_TRUE(dialog.HasEnded());
  // The end waits for the initialisation to return, then the window goes unshown.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"make window", "exchange to controls", "close 2", "discard window"}));
}

TEST(DialogCore, DefaultButtonsAndTheCloseCommandEndTheDialog) {
  struct Case {
    const char* name;
    std::function<void(RecordingDialog&)> act;
    int result;
    std::vector<std::string> log_after_loop;
  };
  const std::vector<Case> cases = {
      {"OK", [](RecordingDialog& d) { d.DispatchCommand(IDOK, BN_CLICKED); }, IDOK,
       {"exchange from controls", "close 1"}},
      {"Cancel", [](RecordingDialog& d) { d.DispatchCommand(IDCANCEL, BN_CLICKED); }, IDCANCEL, {"close 2"}},
      {"close box (low bits set)", [](RecordingDialog& d) { d.SendSysCommand(SC_CLOSE | 0x2); }, IDCANCEL,
       {"close 2"}},
      {"a command of the dialog's own", [](RecordingDialog& d) {
         d.SendSysCommand(kAboutCommand);
         d.DispatchCommand(IDOK, BN_CLICKED);
       },
       IDOK, {"about", "exchange from controls", "close 1"}},
  };
  for (const Case& c : cases) {
    const OneTemplate resources(WS_SYSMENU);
    RecordingDialog dialog(resources);
    // Clears the log first, so log_after_loop holds only what the action caused.
    dialog.in_modal_loop = [&] {
      dialog.log.clear();
      c.act(dialog);
    };
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_EQ(dialog.log, c.log_after_loop) << c.name;
  }
}

TEST(DialogCore, ABoundHandlerReplacesTheDefaultAndOthersAreIgnored) {
  const OneTemplate resources(0);
  RecordingDialog dialog(resources);
  int ok_pressed = 0;
  int link_index = -1;
  // With a handler bound to IDOK, the click no longer ends the dialog, as HasEnded confirms below.
  dialog.OnCommand(IDOK, BN_CLICKED, [&] { ++ok_pressed; });
  dialog.OnNotify(5, NM_CLICK, [&](const NotifyHeader& header, std::intptr_t* result) {
    link_index = header.link_index;
    *result = 1;
  });
  ASSERT_TRUE(dialog.Create());
  dialog.DispatchCommand(IDOK, BN_CLICKED);
  dialog.DispatchCommand(IDOK, 1);       // not a click
  dialog.DispatchCommand(99, BN_CLICKED);  // nothing bound
  std::intptr_t result = 0;
  // The header's third value arrives as link_index. NM_RETURN has no handler, so result keeps the
  // 1 set by the NM_CLICK handler.
  dialog.DispatchNotify({5, NM_CLICK, 2}, &result);
  dialog.DispatchNotify({5, NM_RETURN, 3}, &result);
  EXPECT_EQ(ok_pressed, 1);
  EXPECT_EQ(link_index, 2);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(dialog.HasEnded());
}

// A close request that arrives while a handler runs (through its wait loop) ends the dialog
// only once the handler has returned, so the handler finishes and reports first.
TEST(DialogCore, AnEndAskedForInsideAHandlerWaitsForTheOutermostHandler) {
  const OneTemplate resources(WS_SYSMENU);
  RecordingDialog dialog(resources);
  bool ended_inside = true;
  dialog.OnCommand(10, BN_CLICKED, [&] {
    dialog.pending = [&] { dialog.SendSysCommand(SC_CLOSE); };
    dialog.DispatchPendingMessages();
    dialog.pending = nullptr;
    ended_inside = dialog.HasEnded();
    dialog.log.push_back("handler returns");
  });
  dialog.in_modal_loop = [&] {
    dialog.log.clear();
    dialog.DispatchCommand(10, BN_CLICKED);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(ended_inside);
  // "close 2" comes only after "handler returns", and "pump without keys" shows that keys were off
  // inside the handler.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"pump without keys", "handler returns", "close 2"}));
  EXPECT_TRUE(dialog.KeyboardHandlingEnabled());
}

TEST(DialogCore, OnlyTheFirstEndCountsAndTheLastOneAskedInsideAHandler) {
  const OneTemplate resources(0);
  RecordingDialog dialog(resources);
  dialog.OnCommand(10, BN_CLICKED, [&] {
    // Inside one handler the last request wins (5); EndDialog(6) after the handler has returned is
    // ignored, and the window closes once.
    dialog.EndDialog(4);
    dialog.EndDialog(5);
  });
  ASSERT_TRUE(dialog.Create());
  dialog.DispatchCommand(10, BN_CLICKED);
  EXPECT_EQ(dialog.EndResult(), 5);
  dialog.EndDialog(6);
  EXPECT_EQ(dialog.EndResult(), 5);
  EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "close 5"), 1);
}

TEST(DialogCore, TheSessionIsHeldOnceAndReleasedOnce) {
  const OneTemplate resources(0);
  RecordingDialog dialog(resources);
  // Repeated holds and releases each reach the window layer once, so the log has exactly one of
  // each.
  dialog.HoldSessionEnd();
  dialog.HoldSessionEnd();
  EXPECT_TRUE(dialog.SessionEndHeld());
  dialog.ReleaseSessionEnd();
  dialog.ReleaseSessionEnd();
  EXPECT_FALSE(dialog.SessionEndHeld());
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"hold session", "release session"}));
}

}  // namespace
}  // namespace vlx
