#include "platform/dialog/dialog_core.h"

#include <utility>

#include "update/message_box_types.h"

namespace vlx {

void DataExchange::Control(int id, ProgressCtrl& control) { dialog_.BindProgressCtrl(id, control); }

DialogCore::DialogCore(const ResourceModule& resources, std::uint32_t template_id)
    : resources_(resources), template_id_(template_id) {}

DialogCore::~DialogCore() = default;

bool DialogCore::Create() {
  if (created_) return !ended_;
  const std::optional<DialogTemplate> dialog = resources_.FindDialog(template_id_);
  if (!dialog) {
    create_failure_ = "the template is missing or cannot be used";
    return false;
  }
  template_style_ = dialog->style;
  if (!MakeWindow(*dialog, create_failure_)) {
    template_style_ = 0;
    return false;
  }
  created_ = true;
  bool focus_first = true;
  RunHandler([&] { focus_first = OnInitDialog(); });
  if (ended_) return false;
  WindowInitialised(focus_first);
  return true;
}

int DialogCore::DoModal() {
  if (!Create()) {
    if (created_) DiscardWindow();
    return created_ ? end_result_ : kDialogCreateFailed;
  }
  const int result = RunModalLoop();
  return ended_ ? end_result_ : result;
}

bool DialogCore::OnInitDialog() {
  UpdateData(false);
  return true;
}

void DialogCore::DoDataExchange(DataExchange&) {}

bool DialogCore::UpdateData(bool save_and_validate) {
  DataExchange exchange(*this, save_and_validate);
  DoDataExchange(exchange);
  return true;
}

void DialogCore::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void DialogCore::OnCancel() { EndDialog(IDCANCEL); }

void DialogCore::OnTimer(std::uint32_t) {}

void DialogCore::OnSysCommand(std::uint32_t command_id) {
  if ((command_id & 0xFFF0u) == SC_CLOSE) OnCancel();
}

void DialogCore::EndDialog(int result) {
  if (ended_) return;
  deferred_end_ = result;
  if (handler_depth_ > 0) return;
  ApplyEnd();
}

void DialogCore::ExitProgram(int status) {
  exit_status_ = status;
  EndDialog(IDCANCEL);
}

void DialogCore::ApplyEnd() {
  if (!deferred_end_ || ended_) return;
  ended_ = true;
  end_result_ = *deferred_end_;
  deferred_end_.reset();
  CloseWindow(end_result_);
}

void DialogCore::RunHandler(const std::function<void()>& handler) {
  ++handler_depth_;
  handler();
  --handler_depth_;
  if (handler_depth_ == 0) ApplyEnd();
}

void DialogCore::OnCommand(int id, std::uint32_t code, CommandHandler handler) {
  commands_.push_back({id, code, std::move(handler)});
}

void DialogCore::OnNotify(int id, std::uint32_t code, NotifyHandler handler) {
  notifies_.push_back({id, code, std::move(handler)});
}

void DialogCore::DispatchCommand(int id, std::uint32_t code) {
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

void DialogCore::DispatchNotify(const NotifyHeader& header, std::intptr_t* result) {
  for (const NotifyBinding& binding : notifies_) {
    if (binding.id == static_cast<int>(header.id_from) && binding.code == header.code) {
      RunHandler([&] { binding.handler(header, result); });
      return;
    }
  }
}

void DialogCore::SendSysCommand(std::uint32_t command_id) {
  RunHandler([&] { OnSysCommand(command_id); });
}

void DialogCore::DispatchPendingMessages() {
  const bool was_enabled = keyboard_enabled_;
  keyboard_enabled_ = false;
  PumpPendingMessages();
  keyboard_enabled_ = was_enabled;
}

void DialogCore::HoldSessionEnd() {
  if (session_held_) return;
  session_held_ = true;
  SessionEndHoldChanged(true);
}

void DialogCore::ReleaseSessionEnd() {
  if (!session_held_) return;
  session_held_ = false;
  SessionEndHoldChanged(false);
}

}  // namespace vlx
