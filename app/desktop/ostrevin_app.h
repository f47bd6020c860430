// The application object of VLX880GW_Ostrevin. Constructing it reads the optional resource
// library VLX880GW_Ostrevin.dll from the program's folder (as data: nothing of it is run);
// InitInstance makes it the resource module in use when it could be read, runs the main
// dialog from template 102 and returns when the dialog has closed. A resource library
// without a usable template 102 (standard error then says what is wrong with it), or a
// control file that cannot be read, ends the program without a window, with exit status 0.
// A stop signal is a close request (a run under way finishes and reports first); the
// desktop session is asked to wait while a run is under way.
#pragma once

#include <memory>

#include "app/app_messages.h"
#include "app/message_sink.h"
#include "app/resource_module.h"
#include "platform/posix/posix_program_files.h"
#include "platform/qt/dialog_application.h"

namespace vlx {

inline constexpr char kOrganisationName[] = "Kessmor Corporation";

class CVLX880GWOstrevinApp final : public DialogApplication {
 public:
  // `sink` replaces the window system's message boxes (a build of the program for tests
  // records them instead); null: the boxes are shown.
  CVLX880GWOstrevinApp(int& argc, char** argv, MessageBoxSink* sink = nullptr);
  ~CVLX880GWOstrevinApp() override;

  // True when the resource library was found and read.
  bool HasResourceLibrary() const { return library_ != nullptr; }

 protected:
  bool InitInstance() override;

 private:
  PosixProgramFiles files_;
  std::unique_ptr<ResourceModule> built_in_;
  std::unique_ptr<ResourceModule> library_;
  AppMessages messages_;
};

}  // namespace vlx
