// What a dialog is, whichever window layer shows it: the handler tables (the dialog's message
// map), the handler depth and the deferred end, the default OK, Cancel and system commands,
// ending the dialog and ending the program. A window layer (platform/qt, platform/win32)
// derives its DialogBase from this class and only makes, closes and draws the window, its
// controls, timers and keys: the pure virtual functions below are the whole of what it gives
// the dialog code, so the compiler holds both layers to one interface.
//
// Ending rules: the close button (IDOK), Esc and a close request (IDCANCEL) end the dialog. An
// end asked for while a handler is still running (a close request that arrives through the
// wait loop of a long handler, say) takes effect when the outermost handler has returned, so
// the handler finishes and reports first.
//
// Keyboard: while DispatchPendingMessages runs, the dialog's own keyboard handling (Enter,
// Esc, Tab, the arrow keys and mnemonics) is off; painting, timers and mouse clicks keep
// working.
//
// The end of the desktop session: between HoldSessionEnd and ReleaseSessionEnd (a run under
// way), the window layer asks the session to wait, with the guard's reason, and when the
// session ends anyway it waits while the guard says work goes on, then closes the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/resource_module.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/notifications.h"
#include "platform/dialog/system_menu.h"

namespace vlx {

// The result of a dialog that could not be created (its template is missing).
inline constexpr int kDialogCreateFailed = -1;
// The largest window, in pixels each way, that a template may give: beyond any screen.
inline constexpr int kMaxWindowPixels = 8192;
// Window style bits of a top-level window that share their values with control styles.
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;

// Keys that a dialog can bind to a system command (the dialog's own accelerators).
enum class CommandKey { kF1 };

// What happened when the desktop session ended while it was held (see SessionEndGuard).
enum class SessionEndEvent {
  kAskedToWait,      // the session asked whether it may end; it was asked to wait
  kEndingDuringRun,  // it ends anyway: the program waits for the work under way
  kWorkFinished,     // the work finished before the program was ended
};

struct SessionEndGuard {
  std::u16string reason;                 // shown by the system beside the program
  std::function<bool()> work_under_way;  // true while ending now would cut the work
  std::function<void(SessionEndEvent)> report;
};

class DialogCore {
 public:
  // `resources` is the resource module in use; it must outlive the dialog.
  DialogCore(const ResourceModule& resources, std::uint32_t template_id);
  virtual ~DialogCore();
  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

  // Builds the window from its template and runs OnInitDialog without showing it. False when
  // the template is missing or cannot be made into a window, or when the dialog ended during
  // its initialisation.
  bool Create();
  // Create, then shows the dialog modally and returns the id that ended it (IDOK, IDCANCEL or
  // what EndDialog was given); kDialogCreateFailed when the template is missing. A dialog
  // ended during its initialisation returns its result without ever being shown.
  int DoModal();

  // Why Create() made no window, in a few English words; empty when it made one.
  const std::string& CreateFailure() const { return create_failure_; }
  // The process exit status that ExitProgram asked for, if it did.
  std::optional<int> RequestedExitStatus() const { return exit_status_; }
  // True once the dialog has been ended (by EndDialog, OK, Cancel or ExitProgram).
  bool HasEnded() const { return ended_; }
  int EndResult() const { return end_result_; }

  // The template's style bits; whether it gives the window a system menu.
  std::uint32_t TemplateStyle() const { return template_style_; }
  bool HasSystemMenu() const { return (template_style_ & WS_SYSMENU) != 0; }
  // The commands the dialog added to its window menu; null without WS_SYSMENU.
  SystemMenu* GetSystemMenu() { return HasSystemMenu() ? &system_menu_ : nullptr; }
  // Runs OnSysCommand as a handler, as when the command is chosen from the window menu.
  void SendSysCommand(std::uint32_t command_id);

  // Handles every event that is pending now, with the dialog's keyboard handling off.
  void DispatchPendingMessages();
  bool KeyboardHandlingEnabled() const { return keyboard_enabled_; }

  // The guard of the session's end; HoldSessionEnd applies it until ReleaseSessionEnd.
  void SetSessionEndGuard(SessionEndGuard guard) { session_guard_ = std::move(guard); }
  void HoldSessionEnd();
  void ReleaseSessionEnd();
  bool SessionEndHeld() const { return session_held_; }

  const ResourceModule& Resources() const { return resources_; }

  // What the window layer gives the dialog code.
  // From now on, pressing `key` in the dialog sends `command_id` as SendSysCommand does.
  virtual void AddCommandKey(CommandKey key, std::uint32_t command_id) = 0;
  // True while timer `timer_id` is set.
  virtual bool IsTimerRunning(std::uint32_t timer_id) const = 0;
  // Text of a static, button or link control; empty for other controls or a missing id.
  virtual std::u16string GetDlgItemText(int id) const = 0;
  // Binds `control` to the progress bar `id` (DataExchange::Control); no such bar leaves it
  // unbound.
  virtual void BindProgressCtrl(int id, ProgressCtrl& control) = 0;

 protected:
  // Called once the controls exist. The base runs the data exchange towards the controls.
  // Returning true gives the focus to the first tab stop in template order.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& exchange);
  // Default OK: data exchange from the controls, then EndDialog(IDOK). Default Cancel:
  // EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnTimer(std::uint32_t timer_id);
  // Default: SC_CLOSE (low four bits ignored) is Cancel; other commands do nothing.
  virtual void OnSysCommand(std::uint32_t command_id);

  bool UpdateData(bool save_and_validate);
  void EndDialog(int result);
  // Ends the dialog at once (without showing it, when called during initialisation) and asks
  // the program to end with `status`.
  void ExitProgram(int status);

  // Window operations of the dialog code.
  virtual void SetDlgItemText(int id, std::u16string_view text) = 0;
  // A control that had the focus when it was disabled gets it back when it is enabled.
  virtual void EnableDlgItem(int id, bool enable) = 0;
  virtual void SetWindowText(std::u16string_view text) = 0;
  // The window's large (32 px) and small (16 px) icons from icon `icon_id` of the resource
  // module in use; nothing when it has no such icon.
  virtual void SetWindowIcons(std::uint32_t icon_id) = 0;
  // Timers by id: setting an id that runs replaces it. Ticks arrive in OnTimer.
  virtual void SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) = 0;
  virtual void KillTimer(std::uint32_t timer_id) = 0;

  // Handler binding (the dialog's message map). A command handler bound to IDOK or IDCANCEL
  // replaces OnOK or OnCancel for that control.
  using CommandHandler = std::function<void()>;
  using NotifyHandler = std::function<void(const NotifyHeader&, std::intptr_t* result)>;
  void OnCommand(int id, std::uint32_t code, CommandHandler handler);
  void OnNotify(int id, std::uint32_t code, NotifyHandler handler);

  // For the window layer: what arrives from the window goes through these.
  void DispatchCommand(int id, std::uint32_t code);
  void DispatchNotify(const NotifyHeader& header, std::intptr_t* result);
  // Runs `handler` with the handler depth raised; applies a deferred end once the outermost
  // handler returns.
  void RunHandler(const std::function<void()>& handler);
  bool IsCreated() const { return created_; }
  SystemMenu& WindowMenu() { return system_menu_; }
  // The guard's parts, for the window layer's answer to the session.
  const SessionEndGuard& SessionGuard() const { return session_guard_; }
  void ReportSessionEnd(SessionEndEvent event) const {
    if (session_guard_.report) session_guard_.report(event);
  }

  // The window layer's part.
  // Makes the window and its controls from `dialog`, hidden; false (with the reason in a few
  // English words) when it cannot.
  virtual bool MakeWindow(const DialogTemplate& dialog, std::string& failure) = 0;
  // The initialisation has run and did not end the dialog.
  virtual void WindowInitialised(bool focus_first) = 0;
  // The dialog ended before it was shown: its window goes.
  virtual void DiscardWindow() = 0;
  // Shows the window and runs until the dialog ends; returns the result the window layer saw
  // (used only when the dialog did not end through EndDialog).
  virtual int RunModalLoop() = 0;
  // The end has been applied: stop the timers and take the window down (or wake the modal
  // loop so that it does).
  virtual void CloseWindow(int result) = 0;
  // Handles every pending event once; the keyboard handling is already off.
  virtual void PumpPendingMessages() = 0;
  // The session's end was held (true) or released (false).
  virtual void SessionEndHoldChanged(bool) {}

 private:
  struct CommandBinding {
    int id;
    std::uint32_t code;
    CommandHandler handler;
  };
  struct NotifyBinding {
    int id;
    std::uint32_t code;
    NotifyHandler handler;
  };

  void ApplyEnd();

  const ResourceModule& resources_;
  std::uint32_t template_id_;
  bool created_ = false;
  std::string create_failure_;
  std::uint32_t template_style_ = 0;
  SystemMenu system_menu_;
  std::vector<CommandBinding> commands_;
  std::vector<NotifyBinding> notifies_;
  SessionEndGuard session_guard_;
  bool session_held_ = false;

  int handler_depth_ = 0;
  std::optional<int> deferred_end_;
  bool ended_ = false;
  int end_result_ = 0;
  bool keyboard_enabled_ = true;
  std::optional<int> exit_status_;
};

}  // namespace vlx
