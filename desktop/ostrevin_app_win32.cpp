#include "desktop/ostrevin_app_win32.h"

#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include "desktop/about_dialog.h"
#include "desktop/startup_report.h"
#include "link/clock.h"
#include "platform/win32/folder_chooser.h"
#include "platform/win32/program_setup.h"
#include "platform/win32/user_language.h"
#include "platform/win32/utf.h"
#include "ui/main_dialog.h"
#include "update/control_file.h"
#include "update/string_ids.h"
#include "update/update_services.h"

namespace vlx {
namespace {

// Where the folder chooser's last choice is kept, so that the next start opens there.
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kLastFolderEntry[] = u"LastUpdateFolder";

// What the system shows beside the program when the session is asked to wait.
constexpr char16_t kSessionWaitReason[] =
    u"The RF module's firmware is being rewritten; ending now could leave the module unable to start.";

}  // namespace

CVLX880GWOstrevinApp::CVLX880GWOstrevinApp(MessageBoxSink* sink)
    : resources_(ChooseResourceModule(files_, win32::UserLanguage())),
      messages_(*resources_.module, sink != nullptr ? *sink : NativeSink()) {}

CVLX880GWOstrevinApp::~CVLX880GWOstrevinApp() = default;

std::u16string CVLX880GWOstrevinApp::UpdateFolder(const DesktopArguments& arguments) {
  if (arguments.dir) return win32::Utf8ToUtf16(*arguments.dir);
  const std::u16string program_folder = files_.GetProgramFolder();
  // A program with its files beside it works on them, as it always has. Only the presence of
  // the control file is asked here; reading it, and saying what is wrong with it, is the
  // main dialog's job.
  const std::u16string beside = ProgramFilePath(program_folder, kControlFileName);
  if (files_.ReadFileStart(beside, 0, std::numeric_limits<std::uint64_t>::max()).status != FileReadStatus::kCannotOpen) {
    return {};
  }
  // Installed, or started from the Start menu: the files lie elsewhere and the user knows where.
  const std::optional<std::u16string> chosen = BrowseForFolder(
      messages_.LoadResString(kStrChooseFolder), GetProfileString(kSettingsSection, kLastFolderEntry));
  // Cancel ends the program as a missing control file does.
  if (!chosen) return {};
  if (!WriteProfileString(kSettingsSection, kLastFolderEntry, *chosen)) {
    std::cerr << "VLX880GW_Ostrevin: the chosen folder could not be remembered for the next start "
                 "(the registry cannot be written); the update goes on.\n";
  }
  return *chosen;
}

bool CVLX880GWOstrevinApp::InitInstance() {
  const DesktopArguments arguments = ParseDesktopArguments(Arguments());
  if (!arguments.error.empty()) {
    std::cerr << "VLX880GW_Ostrevin: " << arguments.error << "\n"
              << "Try 'VLX880GW_Ostrevin --help'.\n";
    SetExitStatus(2);
    return false;
  }
  if (arguments.help || arguments.version) {
    std::cout << (arguments.help ? DesktopArgumentsHelp() : DesktopArgumentsVersion());
    return false;
  }

  // The program's one setting (the last update folder chosen) is kept under the maker's name.
  SetRegistryKey(kOrganisationName, kProgramName);
  for (const OversizedLibrary& library : resources_.oversized) {
    WriteOversizedLibrary(std::cerr, win32::Utf16ToUtf8(library.path), library.file_size);
  }
  const ResourceModule& resources = messages_.ResourceModuleInUse();

  const std::unique_ptr<PortLibrary> ports = MakePortLibrary();
  RealClock clock;
  UpdateServices services{*ports, clock, messages_, files_};
  if (arguments.port) services.named_ports.push_back(*arguments.port);

  CVLX880GWOstrevinDlg* dialog_pointer = nullptr;
  CVLX880GWOstrevinDlg dialog(
      resources, services,
      [&resources, &dialog_pointer] {
        CAboutDlg about(resources, dialog_pointer);
        about.DoModal();
      },
      nullptr, UpdateFolder(arguments));
  dialog_pointer = &dialog;
  dialog.SetRunReported([](const RunReport& report) { WriteRunFindings(std::cerr, report); });
  // The end of the session is a close request: a run under way finishes and reports first,
  // and the session is asked to wait for it; the RF module is never left in flash-write mode.
  dialog.SetSessionEndGuard([&dialog] { return dialog.Controller().IsRunning(); }, kSessionWaitReason);
  // The boxes of the initialisation (a control file that cannot be read) have no owner yet;
  // every later box is owned by the dialog.
  if (dialog.Create()) NativeSink().SetOwner(dialog.Window());
  const int result = dialog.DoModal();
  NativeSink().SetOwner(nullptr);
  if (result == kDialogCreateFailed && resources_.source != ResourceSource::kBuiltIn) {
    std::cerr << "VLX880GW_Ostrevin: the resource library " << win32::Utf16ToUtf8(resources_.path)
              << " cannot be used: " << MainDialogProblem(*resources_.module, kMainDialogTemplate, dialog.CreateFailure())
              << ". Replace it with a sound one, or remove it to use the built-in resources.\n";
  }
  SetExitStatus(dialog.RequestedExitStatus().value_or(0));
  return false;
}

}  // namespace vlx
