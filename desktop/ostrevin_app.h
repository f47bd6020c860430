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

#include "app/app_messages.h"
#include "app/message_sink.h"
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
  PosixProgramFiles files_;
  ResourceChoice resources_;
  AppMessages messages_;
};

}  // namespace vlx
