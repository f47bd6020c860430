// A dialog built from a template of the resource module in use by the system's dialog
// manager, with what dialog code expects of its window library: initialisation
// (OnInitDialog), data exchange, handlers bound to control ids and notification codes,
// timers by id, system commands, and a modal run.
//
// The template the system gets is written anew from what the resource reader accepted
// (dialog_template_writer.h), so nothing of a resource library reaches the system unread,
// and the library is never loaded as code.
//
// Ending rules: the close button (IDOK), Esc and a close request (the close box, Alt+F4,
// WM_CLOSE from another program: IDCANCEL) end the dialog. An end asked for while a handler is
// still running (a close request that arrives through the wait loop of a long handler, say)
// takes effect when that handler has returned, so the handler finishes and reports first.
//
// Keyboard: while DispatchPendingMessages runs, the dialog's own keyboard handling (Enter,
// Esc, Tab, the arrow keys and mnemonics) is off and keys do nothing; painting, timers and
// mouse clicks keep working. Auto-repeated Enter and Space never press a button.
//
// The end of the Windows session: while SetSessionEndGuard's test says so, the dialog asks
// the session to wait (with the reason shown by the system); a session that ends anyway is a
// close request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_template.h"
#include "app/resource_module.h"
#include "platform/win32/data_exchange.h"
#include "platform/win32/notifications.h"
#include "platform/win32/resource_icon.h"
#include "platform/win32/system_menu.h"
#include "update/message_box_types.h"

struct HWND__;

namespace vlx {

// The result of a dialog that could not be created (its template is missing).
inline constexpr int kDialogCreateFailed = -1;
// The largest window, in pixels each way, that a template may give: beyond any screen.
inline constexpr int kMaxWindowPixels = 8192;
// Window style bits of a top-level window that share their values with control styles.
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;

class DialogBase;
// The window that owns a dialog.
using ParentWindow = DialogBase;
// Keys that a dialog can bind to a system command (the dialog's own accelerators).
enum class CommandKey { kF1 };

class DialogBase {
 public:
  // `resources` is the resource module in use; it must outlive the dialog.
  DialogBase(const ResourceModule& resources, std::uint32_t template_id, ParentWindow* parent = nullptr);
  virtual ~DialogBase();
  DialogBase(const DialogBase&) = delete;
  DialogBase& operator=(const DialogBase&) = delete;

  // Builds the window from its template and runs OnInitDialog without showing it. False when
  // the template is missing, or when the dialog ended during its initialisation.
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

  // The dialog's window while it exists, else null.
  HWND__* Window() const { return hwnd_; }
  // The window of control `id` (the first one with that id), or null.
  HWND__* GetDlgItem(int id) const;
  // Text of control `id`; empty for a missing id.
  std::u16string GetDlgItemText(int id) const;

  // The template's style bits; whether it gives the window a system menu.
  std::uint32_t TemplateStyle() const { return template_style_; }
  bool HasSystemMenu() const { return (template_style_ & WS_SYSMENU) != 0; }
  // The commands the dialog added to its window menu; null without WS_SYSMENU.
  SystemMenu* GetSystemMenu() { return HasSystemMenu() ? &system_menu_ : nullptr; }
  // Runs OnSysCommand as a handler, as when the command is chosen from the window menu.
  void SendSysCommand(std::uint32_t command_id);
  // From now on, pressing `key` in the dialog sends `command_id` as SendSysCommand does.
  void AddCommandKey(CommandKey key, std::uint32_t command_id);

  // True while timer `timer_id` is set.
  bool IsTimerRunning(std::uint32_t timer_id) const { return timers_.count(timer_id) != 0; }

  // Handles every message that is pending now, with the dialog's keyboard handling off.
  void DispatchPendingMessages();
  bool KeyboardHandlingEnabled() const { return keyboard_enabled_; }

  // While `must_wait` answers true, the end of the Windows session is refused with `reason`.
  void SetSessionEndGuard(std::function<bool()> must_wait, std::u16string reason);

  const ResourceModule& Resources() const { return resources_; }

  // The system's dialog procedure; for the window layer only.
  static std::intptr_t __stdcall DialogProc(HWND__* window, unsigned message, std::uintptr_t wparam,
                                            std::intptr_t lparam);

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

  void SetDlgItemText(int id, std::u16string_view text);
  // A control that had the focus when it was disabled gets it back when it is enabled.
  void EnableDlgItem(int id, bool enable);
  void SetWindowText(std::u16string_view text);
  // Icon `icon_id` of the resource module in use; a null icon when it has none.
  IconHandle LoadIcon(std::uint32_t icon_id) const;
  // The window's large (32 px) or small (16 px) icon.
  void SetIcon(const IconHandle& icon, bool big_icon);

  // Timers by id: setting an id that runs replaces it. Ticks arrive in OnTimer.
  void SetTimer(std::uint32_t timer_id, std::uint32_t period_ms);
  void KillTimer(std::uint32_t timer_id);

  // Handler binding (the dialog's message map). A command handler bound to IDOK or IDCANCEL
  // replaces OnOK or OnCancel for that control.
  using CommandHandler = std::function<void()>;
  using NotifyHandler = std::function<void(const NotifyHeader&, std::intptr_t* result)>;
  void OnCommand(int id, std::uint32_t code, CommandHandler handler);
  void OnNotify(int id, std::uint32_t code, NotifyHandler handler);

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
  struct Message;

  std::intptr_t HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
  // What the modal loop does with a keyboard message before the dialog manager sees it: true
  // when it was taken (a command key) or must be dropped (auto-repeat).
  bool FilterKey(const Message& message);
  bool IsOwnWindow(HWND__* window) const;
  void SetIconsOfStaticControls(const DialogTemplate& dialog);
  void FocusFirstTabStop();
  void DispatchCommand(int id, std::uint32_t code);
  void DispatchNotify(const NotifyHeader& header, std::intptr_t* result);
  // Runs `handler` with the handler depth raised; applies a deferred end once the outermost
  // handler returns.
  void RunHandler(const std::function<void()>& handler);
  void ApplyEnd();
  void DestroyOwnWindow();

  const ResourceModule& resources_;
  std::uint32_t template_id_;
  ParentWindow* parent_;
  HWND__* hwnd_ = nullptr;
  bool created_ = false;
  std::string create_failure_;
  std::uint32_t template_style_ = 0;
  SystemMenu system_menu_;
  std::vector<CommandBinding> commands_;
  std::vector<NotifyBinding> notifies_;
  std::map<std::uint32_t, std::uint32_t> timers_;  // timer id -> period
  std::map<CommandKey, std::uint32_t> command_keys_;
  std::vector<IconHandle> control_icons_;
  HWND__* refocus_ = nullptr;
  IconHandle big_icon_;
  IconHandle small_icon_;
  bool focus_first_ = true;
  std::function<bool()> session_must_wait_;
  std::u16string session_wait_reason_;
  bool session_blocked_ = false;

  int handler_depth_ = 0;
  std::optional<int> deferred_end_;
  bool ended_ = false;
  int end_result_ = 0;
  bool keyboard_enabled_ = true;
  std::optional<int> exit_status_;
};

}  // namespace vlx
