// The program's only window: dialog template 102. It reads the update control file while it
// initialises, shows title, version and region in its title bar, runs the update controller
// behind its update button and shows the run in its progress bar and status line. Its
// version link shows the version message; its close button, Esc and a close request end it.
//
// The dialog holds the update descriptor and the shared update state for the whole program
// run, so they outlive every worker. A close request during a run is remembered and ends the
// dialog once the run has reported its result.
//
// The About command: when the template gives the window a system menu and string 101 is not
// empty, the command is added to the window menu, which the Qt layer shows as the dialog's
// context menu (right click, Menu key, Shift+F10) and Windows in the title bar's menu; F1 opens
// the About box as well.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "resources/resource_module.h"
#include "ui/window_layer.h"
#include "update/controller_host.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"
#include "vlx_version.h"

namespace vlx {

inline constexpr std::uint32_t kMainDialogTemplate = 102;
inline constexpr std::uint32_t kProgramIcon = 128;
// System-menu command of the About box (its low four bits are free for the system's use).
inline constexpr std::uint32_t kAboutCommand = 0x0010;
// The maker's copyright notice under the title in the version message (the build's one
// notice: an MIT program reserves no rights).
inline constexpr char16_t kMakerNotice[] = u"Copyright " VLX_COPYRIGHT_TEXT;

class CVLX880GWOstrevinDlg : public DialogBase, public ControllerHost {
 public:
  // `resources` is the resource module in use (template 102, icon 128); `services` carries
  // the port library, clock, messages and program files. `about_box` runs the About box
  // modally; the program's start-up provides it. `update_folder` holds the control file and
  // the image; empty: the program's folder. Everything must outlive the dialog.
  CVLX880GWOstrevinDlg(const ResourceModule& resources, UpdateServices& services,
                       std::function<void()> about_box, ParentWindow* parent = nullptr,
                       std::u16string update_folder = {});
  ~CVLX880GWOstrevinDlg() override;

  // The update button's handler: one whole update run (see UpdateController).
  void StartUpdate();
  // Called with each run's report once the run has reported its result (after its last box);
  // the start-up writes what the run saw beside its result to standard error.
  void SetRunReported(std::function<void(const RunReport&)> reported) { run_reported_ = std::move(reported); }
  // The version link's handler: the version message; sets the result to 0.
  void OnVersionLinkClick(const NotifyHeader& header, std::intptr_t* result);

  // ControllerHost
  void SetProgressPos(int position) override;
  void SetStatusText(std::u16string_view text) override;
  void EnableControl(int control_id, bool enable) override;
  void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) override;
  void StopTimer(std::uint32_t timer_id) override;
  void DispatchPendingMessages() override;

  const SharedUpdateState& State() const { return state_; }
  const UpdateController& Controller() const { return controller_; }
  const ProgressCtrl& Progress() const { return progress_; }
  // True once the About command was added (the template has a system menu and string 101).
  bool HasAboutCommand() const { return has_about_command_; }

 protected:
  void DoDataExchange(DataExchange& exchange) override;
  bool OnInitDialog() override;
  void OnSysCommand(std::uint32_t command_id) override;
  void OnTimer(std::uint32_t timer_id) override;

 private:
  std::u16string TitleText() const;

  UpdateServices& services_;
  std::function<void()> about_box_;
  std::u16string folder_;
  std::function<void(const RunReport&)> run_reported_;
  SharedUpdateState state_;
  UpdateController controller_;
  ProgressCtrl progress_;
  bool has_about_command_ = false;
};

}  // namespace vlx
