// A dialog built from a template of the resource module in use by the system's dialog
// manager: the window layer's part of platform/dialog/dialog_core.h (which holds the handlers,
// the ending rules and the keyboard rule of DispatchPendingMessages). Here: the window from
// the template, the modal loop over the thread's message queue, timers, keys, and the answer
// to the end of the Windows session.
//
// The template the system gets is written anew from what the resource reader accepted
// (dialog_template_writer.h), so nothing of a resource library reaches the system unread,
// and the library is never loaded as code.
//
// A close request is the close box, Alt+F4 or WM_CLOSE from another program (IDCANCEL).
// Auto-repeated Enter and Space never press a button. The dialog is centred on its owner, or
// on the screen without one.
//
// The end of the Windows session while the end is held (HoldSessionEnd): the reason is
// registered with the system for the window as long as the hold lasts, the session's query is
// answered "not now", and when the session ends anyway the dialog waits, pumping its
// messages, while the guard says the work goes on; then the end is a close request.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/resource_module.h"
#include "platform/dialog/dialog_core.h"
#include "platform/win32/progress_ctrl.h"
#include "platform/win32/resource_icon.h"
#include "update/message_box_types.h"

struct HWND__;

namespace vlx {

class DialogBase;
// The window that owns a dialog.
using ParentWindow = DialogBase;

class DialogBase : public DialogCore {
 public:
  // `resources` is the resource module in use; it must outlive the dialog.
  DialogBase(const ResourceModule& resources, std::uint32_t template_id, ParentWindow* parent = nullptr);
  ~DialogBase() override;

  // The dialog's window while it exists, else null.
  HWND__* Window() const { return hwnd_; }
  // The window of control `id` (the first one with that id), or null.
  HWND__* GetDlgItem(int id) const;
  std::u16string GetDlgItemText(int id) const override;
  void AddCommandKey(CommandKey key, std::uint32_t command_id) override;
  bool IsTimerRunning(std::uint32_t timer_id) const override { return timers_.count(timer_id) != 0; }
  void BindProgressCtrl(int id, ProgressCtrl& control) override;

  // The system's dialog procedure; for the window layer only.
  static std::intptr_t __stdcall DialogProc(HWND__* window, unsigned message, std::uintptr_t wparam,
                                            std::intptr_t lparam);

 protected:
  void SetDlgItemText(int id, std::u16string_view text) override;
  void EnableDlgItem(int id, bool enable) override;
  void SetWindowText(std::u16string_view text) override;
  void SetWindowIcons(std::uint32_t icon_id) override;
  void SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) override;
  void KillTimer(std::uint32_t timer_id) override;

  // DialogCore
  bool MakeWindow(const DialogTemplate& dialog, std::string& failure) override;
  void WindowInitialised(bool focus_first) override { focus_first_ = focus_first; }
  void DiscardWindow() override { DestroyOwnWindow(); }
  int RunModalLoop() override;
  void CloseWindow(int result) override;
  void PumpPendingMessages() override;
  void SessionEndHoldChanged(bool held) override;

 private:
  struct Message;

  std::intptr_t HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
  // What the modal loop does with a keyboard message before the dialog manager sees it: true
  // when it was taken (a command key) or must be dropped (auto-repeat).
  bool FilterKey(const Message& message);
  bool IsOwnWindow(HWND__* window) const;
  void SetIconsOfStaticControls(const DialogTemplate& dialog);
  void FocusFirstTabStop();
  void CentreWindow();
  // The session ends while it is held: waits while the guard says the work goes on.
  void WaitForWorkAtSessionEnd();
  void DestroyOwnWindow();

  ParentWindow* parent_;
  HWND__* hwnd_ = nullptr;
  std::map<std::uint32_t, std::uint32_t> timers_;  // timer id -> period
  std::map<CommandKey, std::uint32_t> command_keys_;
  std::vector<IconHandle> control_icons_;
  HWND__* refocus_ = nullptr;
  IconHandle window_icon_;
  bool focus_first_ = true;
  bool reason_registered_ = false;
};

}  // namespace vlx
