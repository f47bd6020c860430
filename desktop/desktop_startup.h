// The start-up of VLX880GW_Ostrevin, the same on every system: the command line, the update
// folder (through the program files, the folder chooser and the settings store of the
// application object), the services,
// the main dialog (template 102) with its About box (template 100), and what is reported
// beside it. A resource library without a usable template 102 ends the program without a
// window (the person is told what is wrong with it); a control file that cannot be read ends
// it without a window, with exit status 0; so does a cancelled folder chooser, after saying
// that no folder was chosen. While a run is under way the desktop session is held off.
//
// What only one system does (its application object, the session's end, stop signals, where
// a message to the person goes) is the shell's: desktop/ostrevin_app.h over Qt,
// desktop/ostrevin_app_win32.h over Win32.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_history.h"
#include "resources/app_messages.h"
#include "resources/resource_choice.h"
#include "link/port_library.h"
#include "platform/dialog/program_services.h"
#include "update/program_files.h"

namespace vlx {

class CVLX880GWOstrevinDlg;

// The program's name, whatever its file is called, and the maker under whose name its one
// setting (the last update folder chosen) is kept.
inline constexpr char16_t kProgramName[] = u"VLX880GW_Ostrevin";
inline constexpr char16_t kOrganisationName[] = u"Kessmor Corporation";

// What the start-up says, by where it must arrive.
enum class Saying {
  kAnswer,  // the help or the version: standard output
  kError,   // the program cannot do what it was asked: to the person, whatever it takes
  kLog,     // beside what the windows show: standard error, where a session's log keeps it
};

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Says `text` (lines ending in a line feed, in UTF-8; nothing when empty) as `kind` asks.
  // Where nobody reads the program's streams (started from a file manager or a menu), an
  // answer or an error is shown in a message box.
  virtual void Say(const std::string& text, Saying kind) = 0;
  // A path as the command line gives it, as the program's text; and a path for a report.
  virtual std::u16string PathFromArgument(const std::string& argument) = 0;
  virtual std::string PathForReport(std::u16string_view path) = 0;
  // The program's text (a string of the resources in use, made safe) as UTF-8 for Say.
  virtual std::string TextForReport(std::u16string_view text) = 0;
  virtual std::unique_ptr<PortLibrary> MakePorts() = 0;
  // Before the main dialog is made: what this system sets up for it (names, icons, fonts).
  virtual void PrepareWindows(const ResourceModule& resources) = 0;
  // Runs the main dialog modally, with what this system does around it (the owner of the
  // boxes, stop signals, the session's end); returns what DoModal returned.
  virtual int RunMainDialog(CVLX880GWOstrevinDlg& dialog) = 0;
  // Where the update history is kept by default and who makes the runs; none by default.
  virtual HistoryPlace History() { return {}; }
  // Runs the production station's window on `folder` until it is closed (--station); `named`
  // are the devices given with --port; every unit's run goes to `history`, whose problems the
  // station shows. Returns the exit status. A system without the station says so and returns
  // non-zero.
  virtual int RunStation(PortLibrary& ports, ProgramFiles& files, AppMessages& messages, const std::u16string& folder,
                         const std::vector<std::string>& named, DesktopHistory& history) = 0;
};

// Runs the program for `arguments` (the program's name first) and returns its exit status.
// `application` is the application object's folder chooser and settings store; `messages` speaks
// from the resource module that `resources` chose.
int RunDesktopProgram(DesktopShell& shell, ProgramServices& application, ProgramFiles& files,
                      const ResourceChoice& resources, AppMessages& messages,
                      const std::vector<std::string>& arguments);

}  // namespace vlx
