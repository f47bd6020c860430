#include "desktop/ostrevin_app.h"

#include <QApplication>
#include <QDateTime>
#include <QSessionManager>
#include <QTimer>

#include <cstdlib>
#include <iostream>

#include "desktop/startup_report.h"
#include "history/factory_settings.h"
#include "history/history_recorder.h"
#include "link/safe_text.h"
#include "platform/posix/history_place.h"
#include "platform/posix/sha256.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/udev_tty_scan.h"
#include "platform/posix/user_language.h"
#include "platform/posix/utf.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/resource_icon.h"
#include "platform/qt/template_font.h"
#include "station/qt/station_session.h"
#include "ui/main_dialog.h"
#include "vlx_version.h"

namespace vlx {
namespace {

// How often the start-up looks whether a stop signal arrived.
constexpr int kStopWatchPeriodMs = 200;

}  // namespace

CVLX880GWOstrevinApp::CVLX880GWOstrevinApp(int& argc, char** argv, MessageBoxSink* sink)
    : DialogApplication(argc, argv),
      resources_(ChooseResourceModule(files_, posix::UserLanguage())),
      messages_(*resources_.module, sink != nullptr ? *sink : QtSink()) {}

CVLX880GWOstrevinApp::~CVLX880GWOstrevinApp() = default;

bool CVLX880GWOstrevinApp::InitInstance() {
  // The program's one setting (the last update folder chosen) is kept under the maker's name.
  SetRegistryKey(ToQString(kOrganisationName));
  SetExitStatus(RunDesktopProgram(*this, *this, files_, resources_, messages_, Arguments()));
  return false;
}

void CVLX880GWOstrevinApp::Say(const std::string& text, Saying kind) {
  if (text.empty()) return;
  std::ostream& stream = kind == Saying::kAnswer ? std::cout : std::cerr;
  stream << text;
  stream.flush();
}

// File names are bytes here; the conversion keeps bytes that are not UTF-8, so that such a
// folder is still found.
std::u16string CVLX880GWOstrevinApp::PathFromArgument(const std::string& argument) {
  return posix::Utf8ToUtf16(argument);
}

std::string CVLX880GWOstrevinApp::PathForReport(std::u16string_view path) { return posix::Utf16ToUtf8(path); }

std::string CVLX880GWOstrevinApp::TextForReport(std::u16string_view text) { return posix::Utf16ToUtf8(text); }

std::unique_ptr<PortLibrary> CVLX880GWOstrevinApp::MakePorts() { return MakePortLibrary(); }

HistoryPlace CVLX880GWOstrevinApp::History() {
  const posix::ConfigPlaces places = posix::UserConfigPlaces();
  return {posix::DefaultHistoryPath(), posix::HostName(), posix::UserName(),
          FactorySettingsPaths(places.xdg_config_dirs, places.xdg_config_home, places.home), posix::Sha256,
          [](std::string_view device) {
            const std::optional<posix::TtyUsbDetails> usb = posix::DescribeTtyWithUdev(device);
            return usb ? usb->serial : std::string();
          }};
}

void CVLX880GWOstrevinApp::PrepareWindows(const ResourceModule& resources) {
  // The program's name, whatever its file is called: the window class that the desktop entry
  // names; and the tie to the installed desktop entry (its name and icon in docks and lists).
  QCoreApplication::setApplicationName(ToQString(kProgramName));
  QCoreApplication::setApplicationVersion(QStringLiteral(VLX_VERSION_TEXT));
  QGuiApplication::setDesktopFileName(QStringLiteral("vlx880gw-ostrevin"));
  // Message boxes and the desktop's task list show the program's icon, and their Japanese
  // text one font.
  QApplication::setWindowIcon(LoadResourceIcon(resources, kProgramIcon));
  if (const std::optional<DialogTemplate> main_template = resources.FindDialog(kMainDialogTemplate)) {
    CoverJapaneseInApplicationFont(FontForTemplate(*main_template));
  }
}

int CVLX880GWOstrevinApp::RunMainDialog(CVLX880GWOstrevinDlg& dialog) {
  // A stop signal (logout, shutdown, a closed terminal, kill) is a close request: during a run
  // it is kept until the run has finished and reported, as the close box's is; the RF module
  // is never left in flash-write mode. With no run under way, a box that is open (the one
  // that reports a control file that cannot be read, or a run's result) is closed too, so
  // that nothing waits for a person who is not there. The handlers only raise a flag, looked
  // at here. The notice is in the resources' language; the handler writes it as it stands.
  stop_notice_ = TextForReport(StopNoticeText(messages_));
  posix::InstallStopSignals(stop_notice_.c_str());
  QTimer stop_watch;
  bool stop_seen = false;
  QObject::connect(&stop_watch, &QTimer::timeout, qApp, [this, &dialog, &stop_seen] {
    if (!posix::StopRequested()) return;
    if (!stop_seen) {
      stop_seen = true;
      dialog.close();
    }
    if (!dialog.Controller().IsRunning()) QtSink().CloseOpenBoxes();
  });
  stop_watch.start(kStopWatchPeriodMs);
  // The desktop session asks before it ends: while a run is under way it is asked to wait.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &dialog, [this, &dialog](QSessionManager& manager) {
    if (!dialog.SessionEndHeld()) return;
    std::cerr << TextForReport(SessionEndText(SessionEndEvent::kAskedToWait, messages_));
    if (manager.allowsInteraction()) {
      manager.cancel();
      manager.release();
    }
  });
  QtSink().SetOwner(&dialog);
  const int result = dialog.DoModal();
  QtSink().SetOwner(nullptr);
  return result;
}

int CVLX880GWOstrevinApp::RunStation(PortLibrary& ports, ProgramFiles& files, AppMessages& messages,
                                     const std::u16string& folder, const std::vector<std::string>& named,
                                     DesktopHistory& history) {
  // A stop signal only raises a flag: the station closes, once every unit under way has
  // finished, and says so only when one is.
  posix::InstallStopSignals();
  RealClock clock;
  StationServices services{ports, clock, files, messages, history.sha256(),
                           [] { return QDateTime::currentMSecsSinceEpoch(); }};
  StationOptions options{folder, named, true, history.Origin()};
  const auto log = [this](std::u16string_view text) {
    std::cerr << TextForReport(SafeText(u"VLX880GW_Ostrevin: " + std::u16string(text), true)) << '\n';
  };
  return RunStationSession(StationSessionInput{services, history.Setup(), options, messages.ResourceModuleInUse(),
                                               [] { return posix::StopRequested(); }, log});
}

}  // namespace vlx
