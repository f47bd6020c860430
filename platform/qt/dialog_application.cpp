#include "platform/qt/dialog_application.h"

namespace vlx {

DialogApplication::DialogApplication(int& argc, char** argv)
    : app_(argc, argv), sink_(std::make_unique<QtMessageBoxSink>()) {
  // The program ends when its dialog returns, never because a window closed: a message box
  // must not end the dialog's run.
  QApplication::setQuitOnLastWindowClosed(false);
}

DialogApplication::~DialogApplication() = default;

int DialogApplication::Run() {
  InitInstance();
  return exit_status_;
}

void DialogApplication::SetRegistryKey(const QString& organisation) {
  QCoreApplication::setOrganizationName(organisation);
}

}  // namespace vlx
