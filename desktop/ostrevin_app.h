// The application object of VLX880GW_Ostrevin. Constructing it chooses the resource module
// in use as the command-line updater does (platform/posix/program_setup.h: the resource
// library VLX880GW_Ostrevin.dll from the program's folder when it can be read, as data only,
// else the installed English library when the user's language is not Japanese, else the
// built-in resources); InitInstance runs the main dialog from template 102 and returns when
// the dialog has closed. A resource library without a usable template 102 (standard error
// then says what is wrong with it), or a control file that cannot be read, ends the program
// without a window, with exit status 0. A stop signal is a close request (a run under way
// finishes and reports first); the desktop session is asked to wait while a run is under way.
#pragma once

#include <string>

#include "app/app_messages.h"
#include "app/message_sink.h"
#include "desktop/desktop_options.h"
#include "platform/posix/posix_program_files.h"
#include "platform/posix/program_setup.h"
#include "platform/qt/dialog_application.h"

namespace vlx {

inline constexpr char kOrganisationName[] = "Kessmor Corporation";

class CVLX880GWOstrevinApp final : public DialogApplication {
 public:
  // `sink` replaces the window system's message boxes (a build of the program for tests
  // records them instead); null: the boxes are shown.
  CVLX880GWOstrevinApp(int& argc, char** argv, MessageBoxSink* sink = nullptr);
  ~CVLX880GWOstrevinApp() override;

  // True when a resource library was found and read.
  bool HasResourceLibrary() const { return resources_.source != ResourceSource::kBuiltIn; }

 protected:
  bool InitInstance() override;

 private:
  // The folder of the update files: --dir (or the control file given), else the program's
  // folder when the control file lies beside the program, else the folder the user chooses
  // (the chooser opens in the last one chosen). Empty: the program's folder.
  std::u16string UpdateFolder(const DesktopOptions& options);

  PosixProgramFiles files_;
  ResourceChoice resources_;
  AppMessages messages_;
};

}  // namespace vlx
