// The application object of VLX880GW_Ostrevin on Windows: the shell of the shared start-up
// (desktop/desktop_startup.h) with what only this system does. Constructing it chooses the
// resource module in use as the command-line updater does (platform/win32/program_setup.h).
// The program has no console of its own: what it says to the person who started it goes to
// the console it was started from (when there is one), to the file or pipe its streams were
// given, or else into a message box. The end of the Windows session is a close request (a
// run under way is held off the documented way, and finishes first). The Linux form is
// desktop/ostrevin_app.h.
#pragma once

#include <memory>
#include <string>

#include "resources/app_messages.h"
#include "resources/message_sink.h"
#include "resources/resource_choice.h"
#include "desktop/desktop_startup.h"
#include "platform/win32/dialog_application.h"
#include "platform/win32/win32_program_files.h"

namespace vlx {

class CVLX880GWOstrevinApp final : public DialogApplication, private DesktopShell {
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
  // DesktopShell
  void Say(const std::string& text, Saying kind) override;
  std::u16string PathFromArgument(const std::string& argument) override;
  std::string PathForReport(std::u16string_view path) override;
  std::string TextForReport(std::u16string_view text) override;
  std::unique_ptr<PortLibrary> MakePorts() override;
  HistoryPlace History() override;
  void PrepareWindows(const ResourceModule&) override {}
  int RunMainDialog(CVLX880GWOstrevinDlg& dialog) override;
  int RunStation(PortLibrary& ports, ProgramFiles& files, AppMessages& messages, const std::u16string& folder,
                 const std::vector<std::string>& named, DesktopHistory& history) override;

  Win32ProgramFiles files_;
  ResourceChoice resources_;
  AppMessages messages_;
};

}  // namespace vlx
