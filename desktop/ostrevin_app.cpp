#include "desktop/ostrevin_app.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "desktop/about_dialog.h"
#include "desktop/desktop_options.h"
#include "desktop/startup_report.h"
#include "link/clock.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/user_language.h"
#include "platform/posix/utf.h"
#include "platform/qt/folder_chooser.h"
#include "platform/qt/resource_icon.h"
#include "platform/qt/template_font.h"
#include "ui/main_dialog.h"
#include "update/control_file.h"
#include "update/string_ids.h"
#include "update/update_services.h"

namespace vlx {
namespace {

// How often the start-up looks whether a stop signal arrived.
constexpr int kStopWatchPeriodMs = 200;

// Where the folder chooser's last choice is kept, so that the next start opens there.
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kLastFolderEntry[] = u"LastUpdateFolder";

}  // namespace

CVLX880GWOstrevinApp::CVLX880GWOstrevinApp(int& argc, char** argv, MessageBoxSink* sink)
    : DialogApplication(argc, argv),
      resources_(ChooseResourceModule(files_, posix::UserLanguage())),
      messages_(*resources_.module, sink != nullptr ? *sink : QtSink()) {}

CVLX880GWOstrevinApp::~CVLX880GWOstrevinApp() = default;

std::u16string CVLX880GWOstrevinApp::UpdateFolder(const DesktopOptions& options) {
  if (options.dir) return posix::Utf8ToUtf16(*options.dir);
  const std::u16string program_folder = files_.GetProgramFolder();
  // A program with its files beside it works on them, as it always has. Only the presence of
  // the control file is asked here; reading it, and saying what is wrong with it, is the
  // main dialog's job.
  const std::u16string beside = ProgramFilePath(program_folder, kControlFileName);
  if (files_.ReadFileStart(beside, 0, std::numeric_limits<std::uint64_t>::max()).status != FileReadStatus::kCannotOpen) return {};
  // Installed, or started from a menu: the files lie elsewhere and the user knows where.
  const std::optional<std::u16string> chosen = BrowseForFolder(
      messages_.LoadResString(kStrChooseFolder), GetProfileString(kSettingsSection, kLastFolderEntry));
  if (!chosen) {
    // Cancel ends the program as a missing control file does: the main dialog reports the
    // program folder's (missing) control file and ends.
    return {};
  }
  if (!WriteProfileString(kSettingsSection, kLastFolderEntry, *chosen)) {
    std::cerr << "VLX880GW_Ostrevin: the chosen folder could not be remembered for the next start "
                 "(the settings file cannot be written); the update goes on.\n";
  }
  return *chosen;
}

bool CVLX880GWOstrevinApp::InitInstance() {
  const DesktopOptions options = ParseDesktopOptions(Arguments());
  if (!options.error.isEmpty()) {
    std::cerr << "VLX880GW_Ostrevin: " << options.error.toStdString() << "\n"
              << "Try 'VLX880GW_Ostrevin --help'.\n";
    SetExitStatus(kUsageExitStatus);
    return false;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? DesktopHelpText() : DesktopVersionText()).toStdString();
    return false;
  }

  // The program's one setting (the last update folder chosen) is kept under the maker's name.
  SetRegistryKey(QString::fromLatin1(kOrganisationName));
  // The program's name, whatever its file is called: the window class that the desktop
  // entry names.
  QCoreApplication::setApplicationName(QStringLiteral("VLX880GW_Ostrevin"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VLX_VERSION));
  // Ties the window to the installed desktop entry (its name and icon in docks and task lists).
  QGuiApplication::setDesktopFileName(QStringLiteral("vlx880gw-ostrevin"));
  // A library too large to be one was refused unread; nothing else would show why its texts
  // are not used.
  for (const OversizedLibrary& library : resources_.oversized) {
    WriteOversizedLibrary(std::cerr, posix::Utf16ToUtf8(library.path), library.file_size);
  }
  const ResourceModule& resources = messages_.ResourceModuleInUse();
  // Message boxes and the desktop's task list show the program's icon, and their Japanese
  // text one font.
  QApplication::setWindowIcon(LoadResourceIcon(resources, kProgramIcon));
  if (const std::optional<DialogTemplate> main_template = resources.FindDialog(kMainDialogTemplate)) {
    CoverJapaneseInApplicationFont(FontForTemplate(*main_template));
  }

  const std::unique_ptr<PortLibrary> ports = MakePortLibrary();
  RealClock clock;
  UpdateServices services{*ports, clock, messages_, files_};
  if (options.port) services.named_ports.push_back(*options.port);

  CVLX880GWOstrevinDlg* dialog_pointer = nullptr;
  CVLX880GWOstrevinDlg dialog(
      resources, services,
      [&resources, &dialog_pointer] {
        CAboutDlg about(resources, dialog_pointer);
        about.DoModal();
      },
      nullptr, UpdateFolder(options));
  dialog_pointer = &dialog;
  // The boxes stay as the system shows them; what a run saw beside its result is written
  // where the session's log keeps it.
  dialog.SetRunReported([](const RunReport& report) { WriteRunFindings(std::cerr, report); });
  // A stop signal (logout, shutdown, a closed terminal, kill) is a close request: during a run
  // it is kept until the run has finished and reported, as the close box's is; the RF module
  // is never left in flash-write mode. The handlers only raise a flag, looked at here.
  posix::InstallStopSignals(
      "VLX880GW_Ostrevin: asked to stop; a running update is never cut short: the program closes "
      "once it has finished and reported.\n");
  QTimer stop_watch;
  bool stop_seen = false;
  QObject::connect(&stop_watch, &QTimer::timeout, &dialog, [&dialog, &stop_seen] {
    if (stop_seen || !posix::StopRequested()) return;
    stop_seen = true;
    dialog.close();
  });
  stop_watch.start(kStopWatchPeriodMs);
  // The desktop session asks before it ends: while a run is under way it is asked to wait.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &dialog, [&dialog](QSessionManager& manager) {
    if (!dialog.Controller().IsRunning()) return;
    std::cerr << "VLX880GW_Ostrevin: the session is asked to wait: the RF module's firmware is being "
                 "rewritten, and ending now could leave the module unable to start.\n";
    if (manager.allowsInteraction()) {
      manager.cancel();
      manager.release();
    }
  });
  QtSink().SetOwner(&dialog);
  const int result = dialog.DoModal();
  QtSink().SetOwner(nullptr);
  if (result == kDialogCreateFailed && resources_.source != ResourceSource::kBuiltIn) {
    // The end stays as it is; what was wrong is said where a person starting the program
    // from a terminal or reading the session's log finds it.
    std::cerr << "VLX880GW_Ostrevin: the resource library " << posix::Utf16ToUtf8(resources_.path)
              << " cannot be used: " << MainDialogProblem(*resources_.module, kMainDialogTemplate, dialog.CreateFailure())
              << ". Replace it with a sound one, or remove it to use the built-in resources.\n";
  }
  SetExitStatus(dialog.RequestedExitStatus().value_or(0));
  return false;
}

}  // namespace vlx
