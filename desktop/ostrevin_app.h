// The application object of VLX880GW_Ostrevin over Qt: the shell of the shared start-up
// (desktop/desktop_startup.h) with what only this system does. Constructing it chooses the
// resource module in use as the command-line updater does (platform/posix/program_setup.h: the
// resource library VLX880GW_Ostrevin.dll from the program's folder when it can be read, as
// data only, else the installed English library when the user's language is not Japanese,
// else the built-in resources). A stop signal (SIGTERM, SIGHUP, SIGINT) is a close request: a
// run under way finishes and reports first; with no run under way, open boxes are closed too.
// The desktop session is asked to wait while a run is under way.
#pragma once

#include <memory>
#include <string>

#include "resources/app_messages.h"
#include "resources/message_sink.h"
#include "desktop/desktop_startup.h"
#include "platform/posix/posix_program_files.h"
#include "platform/posix/program_setup.h"
#include "platform/qt/dialog_application.h"

namespace vlx {

class CVLX880GWOstrevinApp final : public DialogApplication, private DesktopShell {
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
  // DesktopShell
  void Say(const std::string& text, Saying kind) override;
  std::u16string PathFromArgument(const std::string& argument) override;
  std::string PathForReport(std::u16string_view path) override;
  std::string TextForReport(std::u16string_view text) override;
  std::unique_ptr<PortLibrary> MakePorts() override;
  HistoryPlace History() override;
  void PrepareWindows(const ResourceModule& resources) override;
  int RunMainDialog(CVLX880GWOstrevinDlg& dialog) override;
  int RunStation(PortLibrary& ports, ProgramFiles& files, AppMessages& messages, const std::u16string& folder,
                 const std::vector<std::string>& named, DesktopHistory& history) override;

  PosixProgramFiles files_;
  ResourceChoice resources_;
  AppMessages messages_;
  std::string stop_notice_;  // written by the stop signals' handler: lives as long as the program
};

}  // namespace vlx
