#include "ui/main_dialog.h"

#include <utility>

#include "update/control_file.h"
#include "update/operator_messages.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {

CVLX880GWOstrevinDlg::CVLX880GWOstrevinDlg(const ResourceModule& resources,
                                           UpdateServices& services,
                                           std::function<void()> about_box, ParentWindow* parent,
                                           std::u16string update_folder)
    : DialogBase(resources, kMainDialogTemplate, parent),
      services_(services),
      about_box_(std::move(about_box)),
      folder_(update_folder.empty() ? services.files.GetProgramFolder() : std::move(update_folder)),
      controller_(*this, services, state_, folder_) {
  // The message map.
  OnCommand(kIdUpdateButton, BN_CLICKED, [this] { StartUpdate(); });
  OnNotify(kIdVersionLink, NM_CLICK, [this](const NotifyHeader& header, std::intptr_t* result) {
    OnVersionLinkClick(header, result);
  });
}

CVLX880GWOstrevinDlg::~CVLX880GWOstrevinDlg() = default;

void CVLX880GWOstrevinDlg::DoDataExchange(DataExchange& exchange) {
  DialogBase::DoDataExchange(exchange);
  exchange.Control(kIdProgressBar, progress_);
}

bool CVLX880GWOstrevinDlg::OnInitDialog() {
  DialogBase::OnInitDialog();
  OperatorMessages& messages = services_.messages;

  if (SystemMenu* menu = GetSystemMenu()) {
    const std::u16string about = messages.LoadResString(kStrAboutCommand);
    if (!about.empty()) {
      menu->AppendSeparator();
      menu->AppendItem(kAboutCommand, about);
      AddCommandKey(CommandKey::kF1, kAboutCommand);
      has_about_command_ = true;
    }
  }

  SetWindowIcons(kProgramIcon);

  if (ReadUpdateControlFile(services_.files, folder_, messages, state_.descriptor) < 0) {
    messages.MessageBox(messages.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
    // Nothing of the window is shown; the program ends with status 0.
    ExitProgram(0);
    return false;
  }

  SetWindowText(TitleText());
  progress_.SetRange(0, 100);
  state_.step_total = StepTotal(state_.descriptor);
  SetDlgItemText(kIdStatusLine, messages.LoadResString(kStrIdlePrompt));
  return true;
}

std::u16string CVLX880GWOstrevinDlg::TitleText() const {
  const UpdateDescriptor& descriptor = state_.descriptor;
  return FormatWindowTitle(descriptor.title, descriptor.version, descriptor.region);
}

void CVLX880GWOstrevinDlg::OnSysCommand(std::uint32_t command_id) {
  if ((command_id & 0xFFF0u) == kAboutCommand) {
    if (about_box_) about_box_();
    return;
  }
  DialogBase::OnSysCommand(command_id);
}

void CVLX880GWOstrevinDlg::OnTimer(std::uint32_t timer_id) {
  controller_.OnTimer(timer_id);
  DialogBase::OnTimer(timer_id);
}

void CVLX880GWOstrevinDlg::StartUpdate() {
  // The desktop session is held off for as long as the run lasts (the start-up sets the
  // guard's reason and report).
  HoldSessionEnd();
  controller_.StartUpdate();
  ReleaseSessionEnd();
  if (run_reported_) run_reported_(controller_.LastReport());
}

void CVLX880GWOstrevinDlg::OnVersionLinkClick(const NotifyHeader&, std::intptr_t* result) {
  std::u16string text = TitleText();
  text += u"\n\n";
  text += kMakerNotice;
  services_.messages.MessageBox(text, MB_ICONINFORMATION);
  if (result != nullptr) *result = 0;
}

void CVLX880GWOstrevinDlg::SetProgressPos(int position) { progress_.SetPos(position); }

void CVLX880GWOstrevinDlg::SetStatusText(std::u16string_view text) {
  SetDlgItemText(kIdStatusLine, text);
}

void CVLX880GWOstrevinDlg::EnableControl(int control_id, bool enable) {
  EnableDlgItem(control_id, enable);
}

void CVLX880GWOstrevinDlg::StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  SetTimer(timer_id, period_ms);
}

void CVLX880GWOstrevinDlg::StopTimer(std::uint32_t timer_id) { KillTimer(timer_id); }

void CVLX880GWOstrevinDlg::DispatchPendingMessages() { DialogBase::DispatchPendingMessages(); }

}  // namespace vlx
