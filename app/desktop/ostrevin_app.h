// The application object of VLX880GW_Ostrevin. Constructing it reads the optional resource
// library VLX880GW_Ostrevin.dll from the program's folder, or else the installed English one
// when the user's language is not Japanese (as data: nothing of either is run);
// InitInstance makes it the resource module in use when it could be read, runs the main
// dialog from template 102 and returns when the dialog has closed. A resource library
// without template 102, or a control file that cannot be read, ends the program without a
// window, with exit status 0.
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

  // True when a resource library (beside the program, or the English one) was found and read.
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
