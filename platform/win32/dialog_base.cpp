/*
 * Runs a dialog from a template, modally, on the calling thread. MakeWindow writes the template to
 * bytes and creates the window, passing this object so that DialogProc can store it in DWLP_USER
 * at WM_INITDIALOG. It then refuses a window too large for a screen, adds the system-menu items,
 * sets icons and centres the window. RunModalLoop disables the owner and pumps messages until
 * HasEnded; HandleMessage passes commands, notifications, timers, system commands and session-end
 * messages on to the dialog's dispatch calls. Timers and the shutdown-block reason are recorded so
 * that DestroyOwnWindow can undo them before the window goes.
 */
#include "platform/win32/dialog_base.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/win32/dialog_template_writer.h"
#include "platform/win32/utf.h"

#include <windows.h>
#include <commctrl.h>

// The system's headers name these after their wide forms; here they are the dialog's own.
#undef LoadIcon
#undef SetWindowText
#undef GetDlgItemText
#undef SetDlgItemText

namespace vlx {

// One message of the thread's queue, as the modal loop looks at it.
struct DialogBase::Message {
  MSG msg;
};

namespace {

// The controls' window classes; a program with the comctl32 version 6 manifest gets the
// link control among them.
void InitCommonControlsOnce() {
  // A function-local static, so the controls are registered once per process, even with several
  // threads; the result is not used.
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

// The range covers key down and up, characters, dead keys and their system forms.
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// An auto-repeated key press: bit 30 holds the key's previous state.
bool IsRepeat(const MSG& msg) { return (msg.lParam & (1 << 30)) != 0; }

}  // namespace

DialogBase::DialogBase(const ResourceModule& resources, std::uint32_t template_id, ParentWindow* parent)
    : DialogCore(resources, template_id), parent_(parent) {}

DialogBase::~DialogBase() { DestroyOwnWindow(); }

// hwnd_ is cleared before DestroyWindow so that calls made during destruction return early.
// DWLP_USER is cleared so that messages sent while the window dies find no object: DialogProc then
// returns FALSE. Timers and the block reason are removed first, while the window is still valid.
void DialogBase::DestroyOwnWindow() {
  if (hwnd_ == nullptr) return;
  HWND window = hwnd_;
  for (const auto& [id, period] : timers_) ::KillTimer(window, id);
  timers_.clear();
  if (reason_registered_) ShutdownBlockReasonDestroy(window);
  reason_registered_ = false;
  SetWindowLongPtrW(window, DWLP_USER, 0);
  hwnd_ = nullptr;
  DestroyWindow(window);
}

bool DialogBase::MakeWindow(const DialogTemplate& dialog, std::string& failure) {
  InitCommonControlsOnce();
  // The bytes must stay alive until CreateDialogIndirectParamW returns, because the system reads
  // the template while it creates the window.
  const std::vector<std::uint8_t> bytes = WriteDialogTemplate(dialog, WS_VISIBLE);
  HWND owner = parent_ != nullptr ? parent_->Window() : nullptr;
  HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                           reinterpret_cast<DLGPROC>(&DialogBase::DialogProc),
                                           reinterpret_cast<LPARAM>(this));
  if (window == nullptr) {
    failure = "the system could not make the window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // DialogProc already set hwnd_ at WM_INITDIALOG; it is set again here from the value the call
  // returned.
  hwnd_ = window;
  // Dialog units scale with the template's font: a window beyond what a screen shows is
  // refused before it is drawn.
  RECT rect{};
  GetWindowRect(window, &rect);
  const long width = rect.right - rect.left;
  const long height = rect.bottom - rect.top;
  if (width > kMaxWindowPixels || height > kMaxWindowPixels) {
    failure = "its window would be " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, more than a screen shows (at most " + std::to_string(kMaxWindowPixels) + ")";
    // DestroyOwnWindow also clears hwnd_, so a refused window leaves no state behind.
    DestroyOwnWindow();
    return false;
  }
  if ((dialog.style & WS_SYSMENU) != 0) {
    // Items are appended after the system's own; if the menu cannot be had, every item is skipped.
    HMENU menu = ::GetSystemMenu(window, FALSE);
    WindowMenu().ShowIn([menu](const SystemMenu::Item& item) {
      if (menu == nullptr) return;
      if (item.separator) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        return;
      }
      const std::wstring wide = win32::ToWide(item.text);
      AppendMenuW(menu, MF_STRING, item.command_id, wide.c_str());
    });
  }
  SetIconsOfStaticControls(dialog);
  // The window is centred once its final size is known, after the template has been laid out.
  CentreWindow();
  return true;
}

void DialogBase::CentreWindow() {
  // Centred on the owner, or on the work area of the screen the window is on, as the dialog
  // manager does with DS_CENTER.
  RECT window{};
  GetWindowRect(hwnd_, &window);
  RECT area{};
  HWND owner = parent_ != nullptr ? parent_->Window() : nullptr;
  // A hidden owner is no place to centre on; the work area of its monitor is used instead.
  if (owner != nullptr && IsWindowVisible(owner)) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // If the monitor information cannot be read, the window stays where the system placed it.
    if (!GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    area = monitor.rcWork;
  }
  const long width = window.right - window.left;
  const long height = window.bottom - window.top;
  // For example, a work area from 0 to 1920 and a width of 400 give x = 760. A window wider than
  // the area gets a negative offset and overhangs both edges equally.
  const long x = area.left + ((area.right - area.left) - width) / 2;
  const long y = area.top + ((area.bottom - area.top) - height) / 2;
  SetWindowPos(hwnd_, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogBase::SetIconsOfStaticControls(const DialogTemplate& dialog) {
  for (const DialogControl& control : dialog.controls) {
    // Only controls whose text is a resource ordinal name an icon to load.
    if (!control.text.ordinal || !IsShownControlClass(control.class_name)) continue;
    // Static types are values, not flags, so the type bits are masked off and compared as a whole.
    if ((control.style & kStaticTypeMask) != SS_ICON) continue;
    HWND item = GetDlgItem(static_cast<int>(control.id));
    const IconHandle icon = LoadResourceIcon(Resources(), *control.text.ordinal);
    // An item or icon that cannot be found is skipped, and the control keeps its default look.
    if (item == nullptr || icon.Large() == nullptr) continue;
    SendMessageW(item, STM_SETICON, reinterpret_cast<WPARAM>(icon.Large()), 0);
    control_icons_.push_back(icon);
  }
}

int DialogBase::RunModalLoop() {
  HWND owner = parent_ != nullptr ? parent_->Window() : nullptr;
  const bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  // Disabling the owner is what makes this window modal; an owner that was already disabled is
  // left as it was.
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  if (focus_first_) FocusFirstTabStop();
  bool quit = false;
  WPARAM quit_code = 0;
  while (!HasEnded()) {
    Message message{};
    const BOOL got = GetMessageW(&message.msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT, whose code is kept and posted again after the window is
    // gone, so the outer loop ends too. A negative return is an error; the loop ends without
    // posting.
    if (got == 0) {
      quit = true;
      quit_code = message.msg.wParam;
      break;
    }
    if (got < 0) break;
    // Keys are filtered before IsDialogMessageW, so a dropped repeat never reaches the dialog
    // manager's Enter, Space or Tab handling.
    if (IsKeyMessage(message.msg.message) && FilterKey(message)) continue;
    // Gives Tab, arrow, Enter and Esc their dialog meanings; messages it takes are not dispatched
    // again.
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message.msg)) continue;
    TranslateMessage(&message.msg);
    DispatchMessageW(&message.msg);
  }
  // The owner is enabled before this window goes, so that the system gives it the activation.
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  DestroyOwnWindow();
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  // The value is IDCANCEL however the loop ended.
  return IDCANCEL;
}

bool DialogBase::IsOwnWindow(HWND__* window) const {
  // IsChild also covers controls nested inside other children.
  return hwnd_ != nullptr && (window == hwnd_ || IsChild(hwnd_, window));
}

bool DialogBase::FilterKey(const Message& message) {
  const MSG& msg = message.msg;
  if (!IsOwnWindow(msg.hwnd)) return false;
  // Holding Enter or Space sends repeated key and character messages with bit 30 set. They are
  // dropped so that a held key presses a button only once; WM_CHAR carries the same codes as the
  // keys.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) &&
      (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE || msg.wParam == L' ' || msg.wParam == L'\r') &&
      IsRepeat(msg)) {
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    const auto found = command_keys_.find(CommandKey::kF1);
    if (found != command_keys_.end()) {
      // Only the first press of F1 sends its command, and its repeats are swallowed. An F1 with no
      // command key registered passes on to the system.
      if (!IsRepeat(msg)) SendSysCommand(found->second);
      return true;
    }
  }
  return false;
}

void DialogBase::FocusFirstTabStop() {
  if (hwnd_ == nullptr) return;
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  // WM_NEXTDLGCTL with TRUE in lParam takes a window handle; unlike SetFocus, it lets the dialog
  // manager move the default button too.
  if (first != nullptr) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

void DialogBase::CloseWindow(int) {
  if (hwnd_ != nullptr) {
    // Timers are killed here as well as in DestroyOwnWindow, so none fires while the loop winds
    // down; the status argument is not used.
    for (const auto& [id, period] : timers_) ::KillTimer(hwnd_, id);
    // The modal loop sees the end once the queue wakes it.
    PostMessageW(hwnd_, WM_NULL, 0, 0);
  }
  timers_.clear();
}

void DialogBase::AddCommandKey(CommandKey key, std::uint32_t command_id) { command_keys_[key] = command_id; }

void DialogBase::SessionEndHoldChanged(bool held) {
  if (hwnd_ == nullptr) return;
  // The reason is registered once while the end is held. If creating it fails, the flag stays
  // false, so the next held call tries again.
  if (held && !reason_registered_) {
    const std::wstring reason = win32::ToWide(SessionGuard().reason);
    reason_registered_ = ShutdownBlockReasonCreate(hwnd_, reason.c_str()) != FALSE;
  } else if (!held && reason_registered_) {
    ShutdownBlockReasonDestroy(hwnd_);
    reason_registered_ = false;
  }
}

void DialogBase::WaitForWorkAtSessionEnd() {
  const std::function<bool()>& under_way = SessionGuard().work_under_way;
  // With no work check, or no work under way, it returns at once and reports nothing.
  if (!under_way || !under_way()) return;
  ReportSessionEnd(SessionEndEvent::kEndingDuringRun);
  // The process may be ended once this message has been answered: the run's worker is given
  // the time the system grants, with the window kept painted and its timers running.
  while (under_way()) {
    // Waits up to 100 ms per turn for input, then dispatches it, so the window still paints and
    // its timers still fire while the worker finishes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    DispatchPendingMessages();
  }
  ReportSessionEnd(SessionEndEvent::kWorkFinished);
}

void DialogBase::SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  // Ignored once the dialog has ended or has no window.
  if (hwnd_ == nullptr || HasEnded()) return;
  // The same id replaces a running timer, as the system does.
  if (::SetTimer(hwnd_, timer_id, std::max<std::uint32_t>(period_ms, USER_TIMER_MINIMUM), nullptr) != 0) {
    timers_[timer_id] = period_ms;
  }
}

// An id that is not recorded does nothing, so killing twice is harmless.
void DialogBase::KillTimer(std::uint32_t timer_id) {
  const auto found = timers_.find(timer_id);
  if (found == timers_.end()) return;
  if (hwnd_ != nullptr) ::KillTimer(hwnd_, timer_id);
  timers_.erase(found);
}

void DialogBase::PumpPendingMessages() {
  MSG msg{};
  // Drains the queue without waiting, for use while work runs outside the modal loop.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that owns the program's end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Keys for this dialog are discarded, not deferred, so typing into it during a pump is lost.
    if (IsKeyMessage(msg.message) && IsOwnWindow(msg.hwnd)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

HWND__* DialogBase::GetDlgItem(int id) const {
  if (hwnd_ == nullptr) return nullptr;
  return ::GetDlgItem(hwnd_, id);
}

std::u16string DialogBase::GetDlgItemText(int id) const {
  HWND item = GetDlgItem(id);
  if (item == nullptr) return {};
  const int length = GetWindowTextLengthW(item);
  // The buffer has one more character than the reported length, for the terminator; then it is cut
  // to the count actually copied.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return win32::FromWide(text);
}

void DialogBase::SetDlgItemText(int id, std::u16string_view text) {
  HWND item = GetDlgItem(id);
  if (item == nullptr) return;
  const std::wstring wide = win32::ToWide(text);
  SetWindowTextW(item, wide.c_str());
}

void DialogBase::EnableDlgItem(int id, bool enable) {
  HWND item = GetDlgItem(id);
  if (item == nullptr) return;
  // Disabling the focused control would lose the focus. The item is remembered so that enabling it
  // again gives the focus back; only the last such item is kept.
  if (!enable && GetFocus() == item) refocus_ = item;
  EnableWindow(item, enable ? TRUE : FALSE);
  if (enable && refocus_ == item) {
    refocus_ = nullptr;
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  }
}

void DialogBase::SetWindowText(std::u16string_view text) {
  if (hwnd_ == nullptr) return;
  const std::wstring wide = win32::ToWide(text);
  SetWindowTextW(hwnd_, wide.c_str());
}

void DialogBase::SetWindowIcons(std::uint32_t icon_id) {
  // The icon is stored even with no window yet, but it is sent only to an existing window.
  window_icon_ = LoadResourceIcon(Resources(), icon_id);
  if (hwnd_ == nullptr || window_icon_.Large() == nullptr) return;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_icon_.Large()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window_icon_.Small()));
}

void DialogBase::BindProgressCtrl(int id, ProgressCtrl& control) {
  if (control.IsAttached()) return;
  HWND bar = GetDlgItem(id);
  wchar_t class_name[32] = {};
  // The class is checked so that an item of another kind is never attached as a progress bar.
  if (bar != nullptr && GetClassNameW(bar, class_name, 32) > 0 && lstrcmpiW(class_name, L"msctls_progress32") == 0) {
    control.Attach(bar);
  }
}

std::intptr_t DialogBase::DialogProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == WM_INITDIALOG) {
    // lparam is the object pointer passed to CreateDialogIndirectParamW. Messages that come before
    // WM_INITDIALOG find no pointer and get default handling.
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    reinterpret_cast<DialogBase*>(lparam)->hwnd_ = window;
    // The focus is given once the dialog's own initialisation has run.
    return FALSE;
  }
  auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;
  return self->HandleMessage(message, wparam, lparam);
}

// TRUE tells the dialog manager the message was handled; any other result has to go through
// DWLP_MSGRESULT.
std::intptr_t DialogBase::HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // Enter and Esc arrive from the dialog manager as clicks of IDOK and IDCANCEL.
      const std::uint32_t code = HIWORD(wparam);
      // Commands that come after the dialog has ended are swallowed, not dispatched.
      if (!HasEnded()) DispatchCommand(id, code);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header == nullptr || HasEnded()) return FALSE;
      // link_index stays 0 unless the sender is a link control reporting a click or Enter.
      NotifyHeader notify{static_cast<std::uint32_t>(header->idFrom), static_cast<std::uint32_t>(header->code), 0};
      if (notify.code == NM_CLICK || notify.code == NM_RETURN) {
        wchar_t class_name[16] = {};
        if (GetClassNameW(header->hwndFrom, class_name, 16) > 0 && lstrcmpiW(class_name, WC_LINK) == 0) {
          notify.link_index = reinterpret_cast<const NMLINK*>(lparam)->item.iLink;
        }
      }
      std::intptr_t result = 0;
      DispatchNotify(notify, &result);
      // A notification result has to be stored in DWLP_MSGRESULT, because the return value only
      // says the message was handled.
      if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER: {
      const auto timer_id = static_cast<std::uint32_t>(wparam);
      // Ids that are not recorded, such as ones already killed, are left to the system.
      if (timers_.count(timer_id) == 0) return FALSE;
      RunHandler([&] { OnTimer(timer_id); });
      return TRUE;
    }
    case WM_SYSCOMMAND: {
      const auto command = static_cast<std::uint32_t>(wparam);
      // The system uses the low four bits of SC_ values, so they are masked off before comparing
      // with SC_CLOSE. Own menu items are matched whole.
      if ((command & 0xFFF0u) == SC_CLOSE || WindowMenu().HasCommand(command)) {
        SendSysCommand(command);
        return TRUE;
      }
      return FALSE;  // moving, minimising and the like: the system's
    }
    case WM_CLOSE:
      // Closing by Alt+F4 or the close box takes the same path as the SC_CLOSE command.
      SendSysCommand(SC_CLOSE);
      return TRUE;
    // Marked handled so that the system does no help processing of its own; F1 is handled in
    // FilterKey.
    case WM_HELP:
      // F1 is a command key of the dialog's own, or nothing.
      return TRUE;
    case WM_QUERYENDSESSION: {
      const bool must_wait = SessionEndHeld();
      if (must_wait) ReportSessionEnd(SessionEndEvent::kAskedToWait);
      // FALSE in DWLP_MSGRESULT asks the system not to end the session while work holds it.
      if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, must_wait ? FALSE : TRUE);
      return TRUE;
    }
    case WM_ENDSESSION:
      // FALSE means the end of the session was called off, and the dialog carries on.
      if (wparam == FALSE) return TRUE;
      // The session ends: the run under way gets the time the system grants before this
      // message is answered; then the end is a close request, as the close box's.
      if (SessionEndHeld()) WaitForWorkAtSessionEnd();
      SendSysCommand(SC_CLOSE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace vlx
