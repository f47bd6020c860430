#include "desktop/ostrevin_app.h"

#include <QApplication>

#include <iostream>
#include <optional>

#include "desktop/about_dialog.h"
#include "desktop/desktop_options.h"
#include "link/clock.h"
#include "platform/posix/user_language.h"
#include "platform/posix/utf.h"
#include "platform/qt/resource_icon.h"
#include "platform/qt/template_font.h"
#include "ui/main_dialog.h"
#include "update/update_services.h"

namespace vlx {
CVLX880GWOstrevinApp::CVLX880GWOstrevinApp(int& argc, char** argv, MessageBoxSink* sink)
    : DialogApplication(argc, argv),
      resources_(ChooseResourceModule(files_, posix::UserLanguage())),
      messages_(*resources_.module, sink != nullptr ? *sink : QtSink()) {}

CVLX880GWOstrevinApp::~CVLX880GWOstrevinApp() = default;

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

  // The desktop would keep the program's settings under the maker's name; it keeps none.
  SetRegistryKey(QString::fromLatin1(kOrganisationName));
  // The program's name, whatever its file is called: the window class that the desktop
  // entry names.
  QCoreApplication::setApplicationName(QStringLiteral("VLX880GW_Ostrevin"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VLX_VERSION));
  // Ties the window to the installed desktop entry (its name and icon in docks and task lists).
  QGuiApplication::setDesktopFileName(QStringLiteral("vlx880gw-ostrevin"));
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
      nullptr, options.dir ? posix::Utf8ToUtf16(*options.dir) : std::u16string());
  dialog_pointer = &dialog;
  QtSink().SetOwner(&dialog);
  dialog.DoModal();
  QtSink().SetOwner(nullptr);
  SetExitStatus(dialog.RequestedExitStatus().value_or(0));
  return false;
}

}  // namespace vlx
