// The application object of VLX880GW_Ostrevin on Windows. Constructing it chooses the resource
// module in use as the command-line updater does (platform/win32/program_setup.h: the resource
// library VLX880GW_Ostrevin.dll from the program's folder when it can be read, as data only,
// else the English library when the user's language is not Japanese, else the built-in
// resources); InitInstance runs the main dialog from template 102 and returns when the dialog
// has closed. A resource library without a usable template 102 (standard error then says what
// is wrong with it), or a control file that cannot be read, ends the program without a window,
// with exit status 0. The end of the Windows session is a close request (a run under way
// finishes and reports first), and the session is asked to wait while a run is under way.
// The Linux form is desktop/ostrevin_app.h.
#pragma once

#include <string>

#include "app/app_messages.h"
#include "app/message_sink.h"
#include "app/resource_choice.h"
#include "desktop/desktop_arguments.h"
#include "platform/win32/dialog_application.h"
#include "platform/win32/win32_program_files.h"

namespace vlx {

inline constexpr char16_t kOrganisationName[] = u"Kessmor Corporation";
inline constexpr char16_t kProgramName[] = u"VLX880GW_Ostrevin";

class CVLX880GWOstrevinApp final : public DialogApplication {
 public:
  // `sink` replaces the system's message boxes (a build of the program for tests records them
  // instead); null: the boxes are shown.
  explicit CVLX880GWOstrevinApp(MessageBoxSink* sink = nullptr);
  ~CVLX880GWOstrevinApp() override;

  // True when a resource library was found and read.
  bool HasResourceLibrary() const { return resources_.source != ResourceSource::kBuiltIn; }

 protected:
  bool InitInstance() override;

 private:
  // The folder of the update files: --dir (or the control file given), else the program's
  // folder when the control file lies beside the program, else the folder the user chooses
  // (the chooser opens in the last one chosen). Empty: the program's folder.
  std::u16string UpdateFolder(const DesktopArguments& arguments);

  Win32ProgramFiles files_;
  ResourceChoice resources_;
  AppMessages messages_;
};

}  // namespace vlx
