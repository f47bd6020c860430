#include "desktop/desktop_startup.h"

#include <limits>

#include "desktop/about_dialog.h"
#include "desktop/desktop_arguments.h"
#include "desktop/startup_report.h"
#include "link/clock.h"
#include "ui/main_dialog.h"
#include "update/control_file.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"
#include "update/update_services.h"

namespace vlx {
namespace {

// Where the folder chooser's last choice is kept, so that the next start opens there.
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kLastFolderEntry[] = u"LastUpdateFolder";

// The folder of the update files: --dir (or the control file given), else the program's folder
// when the control file lies beside the program (empty), else the folder the user chooses (the
// chooser opens in the last one chosen); none when the user chose none.
std::optional<std::u16string> UpdateFolder(DesktopShell& shell, ProgramServices& application, ProgramFiles& files,
                                           AppMessages& messages, const DesktopArguments& arguments) {
  if (arguments.dir) return shell.PathFromArgument(*arguments.dir);
  // A program with its files beside it works on them, as it always has. Only the presence of
  // the control file is asked here; reading it, and saying what is wrong with it, is the main
  // dialog's job.
  const std::u16string beside = ProgramFilePath(files.GetProgramFolder(), kControlFileName);
  if (files.ReadFileStart(beside, 0, std::numeric_limits<std::uint64_t>::max()).status != FileReadStatus::kCannotOpen) {
    return std::u16string();
  }
  // Installed, or started from a menu: the files lie elsewhere and the user knows where.
  const std::optional<std::u16string> chosen = application.ChooseFolder(
      messages.LoadResString(kStrChooseFolder), application.ReadSetting(kSettingsSection, kLastFolderEntry));
  if (!chosen) return std::nullopt;
  if (!application.WriteSetting(kSettingsSection, kLastFolderEntry, *chosen)) {
    shell.Say("VLX880GW_Ostrevin: the chosen folder could not be remembered for the next start (the "
              "settings cannot be written); the update goes on.\n",
              Saying::kLog);
  }
  return chosen;
}

}  // namespace

int RunDesktopProgram(DesktopShell& shell, ProgramServices& application, ProgramFiles& files,
                      const ResourceChoice& resources, AppMessages& messages,
                      const std::vector<std::string>& arguments) {
  const DesktopArguments parsed = ParseDesktopArguments(arguments);
  if (!parsed.error.empty()) {
    shell.Say("VLX880GW_Ostrevin: " + parsed.error + "\nTry 'VLX880GW_Ostrevin --help'.\n", Saying::kError);
    return kUsageExitStatus;
  }
  if (parsed.help || parsed.version) {
    shell.Say(parsed.help ? DesktopArgumentsHelp() : DesktopArgumentsVersion(), Saying::kAnswer);
    return 0;
  }

  // A library too large to be one was refused unread; nothing else would show why its texts
  // are not used.
  for (const OversizedLibrary& library : resources.oversized) {
    shell.Say(OversizedLibraryText(shell.PathForReport(library.path), library.file_size), Saying::kLog);
  }
  const ResourceModule& module = messages.ResourceModuleInUse();
  shell.PrepareWindows(module);

  const std::optional<std::u16string> folder = UpdateFolder(shell, application, files, messages, parsed);
  if (!folder) {
    // Cancelled: nothing to update, and nothing is wrong with any control file. A resource
    // library made before this text existed keeps the box it always showed.
    std::u16string text = messages.LoadResString(kStrNoFolderChosen);
    if (text.empty()) text = messages.LoadResString(kStrBadControlFile);
    messages.MessageBox(text, MB_ICONINFORMATION);
    return 0;
  }

  const std::unique_ptr<PortLibrary> ports = shell.MakePorts();
  if (parsed.station) return shell.RunStation(*ports, files, messages, *folder, parsed.ports);
  RealClock clock;
  UpdateServices services{*ports, clock, messages, files};
  if (parsed.port) services.named_ports.push_back(*parsed.port);

  CVLX880GWOstrevinDlg* dialog_pointer = nullptr;
  CVLX880GWOstrevinDlg dialog(
      module, services,
      [&module, &dialog_pointer] {
        CAboutDlg about(module, dialog_pointer);
        about.DoModal();
      },
      nullptr, *folder);
  dialog_pointer = &dialog;
  // The boxes stay as the system shows them; what a run saw beside its result is written
  // where the session's log keeps it.
  dialog.SetRunReported([&shell](const RunReport& report) { shell.Say(RunFindingsText(report), Saying::kLog); });
  // The end of the session during a run: the run finishes and reports first; the RF module is
  // never left in flash-write mode.
  dialog.SetSessionEndGuard(SessionEndGuard{
      messages.LoadResString(kStrSessionWait),
      [&dialog] { return dialog.Controller().IsRunning() && !dialog.State().finished.load(std::memory_order_acquire); },
      [&shell](SessionEndEvent event) { shell.Say(SessionEndText(event), Saying::kLog); }});
  const int result = shell.RunMainDialog(dialog);
  if (result == kDialogCreateFailed && resources.source != ResourceSource::kBuiltIn) {
    // The end stays as it is; what was wrong is said where the person finds it.
    shell.Say("VLX880GW_Ostrevin: the resource library " + shell.PathForReport(resources.path) + " cannot be used: " +
                  MainDialogProblem(*resources.module, kMainDialogTemplate, dialog.CreateFailure()) +
                  ". Replace it with a sound one, or remove it to use the built-in resources.\n",
              Saying::kError);
  }
  return dialog.RequestedExitStatus().value_or(0);
}

}  // namespace vlx
