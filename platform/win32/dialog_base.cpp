#include "platform/win32/dialog_base.h"

#include <algorithm>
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
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// An auto-repeated key press: bit 30 holds the key's previous state.
bool IsRepeat(const MSG& msg) { return (msg.lParam & (1 << 30)) != 0; }

}  // namespace

DialogBase::DialogBase(const ResourceModule& resources, std::uint32_t template_id, ParentWindow* parent)
    : resources_(resources), template_id_(template_id), parent_(parent) {}

DialogBase::~DialogBase() { DestroyOwnWindow(); }

void DialogBase::DestroyOwnWindow() {
  if (hwnd_ == nullptr) return;
  HWND window = hwnd_;
  for (const auto& [id, period] : timers_) ::KillTimer(window, id);
  timers_.clear();
  if (session_blocked_) ShutdownBlockReasonDestroy(window);
  SetWindowLongPtrW(window, DWLP_USER, 0);
  hwnd_ = nullptr;
  DestroyWindow(window);
}

bool DialogBase::Create() {
  if (created_) return !ended_;
  const std::optional<DialogTemplate> dialog = resources_.FindDialog(template_id_);
  if (!dialog) {
    create_failure_ = "the template is missing or cannot be used";
    return false;
  }
  InitCommonControlsOnce();
  const std::vector<std::uint8_t> bytes = WriteDialogTemplate(*dialog, WS_VISIBLE);
  HWND owner = parent_ != nullptr ? parent_->Window() : nullptr;
  HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                           reinterpret_cast<DLGPROC>(&DialogBase::DialogProc),
                                           reinterpret_cast<LPARAM>(this));
  if (window == nullptr) {
    create_failure_ = "the system could not make the window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  hwnd_ = window;
  // Dialog units scale with the template's font: a window beyond what a screen shows is
  // refused before it is drawn.
  RECT rect{};
  GetWindowRect(window, &rect);
  const long width = rect.right - rect.left;
  const long height = rect.bottom - rect.top;
  if (width > kMaxWindowPixels || height > kMaxWindowPixels) {
    create_failure_ = "its window would be " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels, more than a screen shows (at most " + std::to_string(kMaxWindowPixels) + ")";
    DestroyOwnWindow();
    return false;
  }
  template_style_ = dialog->style;
  if (HasSystemMenu()) system_menu_.Attach(::GetSystemMenu(window, FALSE));
  SetIconsOfStaticControls(*dialog);
  created_ = true;
  RunHandler([&] { focus_first_ = OnInitDialog(); });
  return !ended_;
}

void DialogBase::SetIconsOfStaticControls(const DialogTemplate& dialog) {
  for (const DialogControl& control : dialog.controls) {
    if (!control.text.ordinal || !IsShownControlClass(control.class_name)) continue;
    if ((control.style & kStaticTypeMask) != SS_ICON) continue;
    HWND item = GetDlgItem(static_cast<int>(control.id));
    const IconHandle icon = LoadResourceIcon(resources_, *control.text.ordinal);
    if (item == nullptr || icon.Large() == nullptr) continue;
    SendMessageW(item, STM_SETICON, reinterpret_cast<WPARAM>(icon.Large()), 0);
    control_icons_.push_back(icon);
  }
}

int DialogBase::DoModal() {
  if (!Create()) {
    // Ended during its initialisation: the window that was never shown goes at once.
    DestroyOwnWindow();
    return created_ ? end_result_ : kDialogCreateFailed;
  }
  HWND owner = parent_ != nullptr ? parent_->Window() : nullptr;
  const bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  if (focus_first_) FocusFirstTabStop();
  bool quit = false;
  WPARAM quit_code = 0;
  while (!ended_) {
    Message message{};
    const BOOL got = GetMessageW(&message.msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quit_code = message.msg.wParam;
      break;
    }
    if (got < 0) break;
    if (IsKeyMessage(message.msg.message) && FilterKey(message)) continue;
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message.msg)) continue;
    TranslateMessage(&message.msg);
    DispatchMessageW(&message.msg);
  }
  // The owner is enabled before this window goes, so that the system gives it the activation.
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  DestroyOwnWindow();
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return ended_ ? end_result_ : IDCANCEL;
}

bool DialogBase::IsOwnWindow(HWND__* window) const {
  return hwnd_ != nullptr && (window == hwnd_ || IsChild(hwnd_, window));
}

bool DialogBase::FilterKey(const Message& message) {
  const MSG& msg = message.msg;
  if (!IsOwnWindow(msg.hwnd)) return false;
  if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) &&
      (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE || msg.wParam == L' ' || msg.wParam == L'\r') &&
      IsRepeat(msg)) {
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    const auto found = command_keys_.find(CommandKey::kF1);
    if (found != command_keys_.end()) {
      if (!IsRepeat(msg)) SendSysCommand(found->second);
      return true;
    }
  }
  return false;
}

void DialogBase::FocusFirstTabStop() {
  if (hwnd_ == nullptr) return;
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (first != nullptr) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

bool DialogBase::OnInitDialog() {
  UpdateData(false);
  return true;
}

void DialogBase::DoDataExchange(DataExchange&) {}

bool DialogBase::UpdateData(bool save_and_validate) {
  DataExchange exchange(*this, save_and_validate);
  DoDataExchange(exchange);
  return true;
}

void DialogBase::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void DialogBase::OnCancel() { EndDialog(IDCANCEL); }

void DialogBase::OnTimer(std::uint32_t) {}

void DialogBase::OnSysCommand(std::uint32_t command_id) {
  if ((command_id & 0xFFF0u) == SC_CLOSE) OnCancel();
}

void DialogBase::EndDialog(int result) {
  if (ended_) return;
  deferred_end_ = result;
  if (handler_depth_ > 0) return;
  ApplyEnd();
}

void DialogBase::ExitProgram(int status) {
  exit_status_ = status;
  EndDialog(IDCANCEL);
}

void DialogBase::ApplyEnd() {
  if (!deferred_end_ || ended_) return;
  ended_ = true;
  end_result_ = *deferred_end_;
  deferred_end_.reset();
  if (hwnd_ != nullptr) {
    for (const auto& [id, period] : timers_) ::KillTimer(hwnd_, id);
    // The modal loop sees the end once the queue wakes it.
    PostMessageW(hwnd_, WM_NULL, 0, 0);
  }
  timers_.clear();
}

void DialogBase::RunHandler(const std::function<void()>& handler) {
  ++handler_depth_;
  handler();
  --handler_depth_;
  if (handler_depth_ == 0) ApplyEnd();
}

void DialogBase::OnCommand(int id, std::uint32_t code, CommandHandler handler) {
  commands_.push_back({id, code, std::move(handler)});
}

void DialogBase::OnNotify(int id, std::uint32_t code, NotifyHandler handler) {
  notifies_.push_back({id, code, std::move(handler)});
}

void DialogBase::DispatchCommand(int id, std::uint32_t code) {
  for (const CommandBinding& binding : commands_) {
    if (binding.id == id && binding.code == code) {
      RunHandler(binding.handler);
      return;
    }
  }
  if (code != BN_CLICKED) return;
  if (id == IDOK) RunHandler([this] { OnOK(); });
  if (id == IDCANCEL) RunHandler([this] { OnCancel(); });
}

void DialogBase::DispatchNotify(const NotifyHeader& header, std::intptr_t* result) {
  for (const NotifyBinding& binding : notifies_) {
    if (binding.id == static_cast<int>(header.id_from) && binding.code == header.code) {
      RunHandler([&] { binding.handler(header, result); });
      return;
    }
  }
}

void DialogBase::SendSysCommand(std::uint32_t command_id) {
  RunHandler([&] { OnSysCommand(command_id); });
}

void DialogBase::AddCommandKey(CommandKey key, std::uint32_t command_id) { command_keys_[key] = command_id; }

void DialogBase::SetSessionEndGuard(std::function<bool()> must_wait, std::u16string reason) {
  session_must_wait_ = std::move(must_wait);
  session_wait_reason_ = std::move(reason);
}

void DialogBase::SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  if (hwnd_ == nullptr || ended_) return;
  // The same id replaces a running timer, as the system does.
  if (::SetTimer(hwnd_, timer_id, std::max<std::uint32_t>(period_ms, USER_TIMER_MINIMUM), nullptr) != 0) {
    timers_[timer_id] = period_ms;
  }
}

void DialogBase::KillTimer(std::uint32_t timer_id) {
  const auto found = timers_.find(timer_id);
  if (found == timers_.end()) return;
  if (hwnd_ != nullptr) ::KillTimer(hwnd_, timer_id);
  timers_.erase(found);
}

void DialogBase::DispatchPendingMessages() {
  const bool was_enabled = keyboard_enabled_;
  keyboard_enabled_ = false;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that owns the program's end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (IsKeyMessage(msg.message) && IsOwnWindow(msg.hwnd)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  keyboard_enabled_ = was_enabled;
}

HWND__* DialogBase::GetDlgItem(int id) const {
  if (hwnd_ == nullptr) return nullptr;
  return ::GetDlgItem(hwnd_, id);
}

std::u16string DialogBase::GetDlgItemText(int id) const {
  HWND item = GetDlgItem(id);
  if (item == nullptr) return {};
  const int length = GetWindowTextLengthW(item);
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

IconHandle DialogBase::LoadIcon(std::uint32_t icon_id) const { return LoadResourceIcon(resources_, icon_id); }

void DialogBase::SetIcon(const IconHandle& icon, bool big_icon) {
  (big_icon ? big_icon_ : small_icon_) = icon;
  if (hwnd_ == nullptr) return;
  HICON handle = big_icon ? icon.Large() : icon.Small();
  SendMessageW(hwnd_, WM_SETICON, big_icon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(handle));
}

std::intptr_t DialogBase::DialogProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    reinterpret_cast<DialogBase*>(lparam)->hwnd_ = window;
    // The focus is given once the dialog's own initialisation has run.
    return FALSE;
  }
  auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;
  return self->HandleMessage(message, wparam, lparam);
}

std::intptr_t DialogBase::HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // Enter and Esc arrive from the dialog manager as clicks of IDOK and IDCANCEL.
      const std::uint32_t code = HIWORD(wparam);
      if (!ended_) DispatchCommand(id, code);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header == nullptr || ended_) return FALSE;
      NotifyHeader notify{static_cast<std::uint32_t>(header->idFrom), static_cast<std::uint32_t>(header->code), 0};
      if (notify.code == NM_CLICK || notify.code == NM_RETURN) {
        wchar_t class_name[16] = {};
        if (GetClassNameW(header->hwndFrom, class_name, 16) > 0 && lstrcmpiW(class_name, WC_LINK) == 0) {
          notify.link_index = reinterpret_cast<const NMLINK*>(lparam)->item.iLink;
        }
      }
      std::intptr_t result = 0;
      DispatchNotify(notify, &result);
      if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER: {
      const auto timer_id = static_cast<std::uint32_t>(wparam);
      if (timers_.count(timer_id) == 0) return FALSE;
      RunHandler([&] { OnTimer(timer_id); });
      return TRUE;
    }
    case WM_SYSCOMMAND: {
      const auto command = static_cast<std::uint32_t>(wparam);
      if ((command & 0xFFF0u) == SC_CLOSE || system_menu_.HasCommand(command)) {
        SendSysCommand(command);
        return TRUE;
      }
      return FALSE;  // moving, minimising and the like: the system's
    }
    case WM_CLOSE:
      SendSysCommand(SC_CLOSE);
      return TRUE;
    case WM_HELP:
      // F1 is a command key of the dialog's own, or nothing.
      return TRUE;
    case WM_QUERYENDSESSION: {
      const bool must_wait = session_must_wait_ && session_must_wait_();
      if (must_wait && hwnd_ != nullptr) {
        const std::wstring reason = win32::ToWide(session_wait_reason_);
        session_blocked_ = ShutdownBlockReasonCreate(hwnd_, reason.c_str()) != FALSE;
      }
      if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, must_wait ? FALSE : TRUE);
      return TRUE;
    }
    case WM_ENDSESSION:
      if (session_blocked_ && hwnd_ != nullptr) {
        ShutdownBlockReasonDestroy(hwnd_);
        session_blocked_ = false;
      }
      // The session ends: a close request, which a run under way lets finish first.
      if (wparam != FALSE) SendSysCommand(SC_CLOSE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace vlx
