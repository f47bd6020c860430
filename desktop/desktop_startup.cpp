#include "desktop/desktop_startup.h"

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "desktop/about_dialog.h"
#include "desktop/desktop_arguments.h"
#include "desktop/startup_report.h"
#include "history/utf8_text.h"
#include "link/clock.h"
#include "link/safe_text.h"
#include "resources/resource_reader.h"
#include "ui/main_dialog.h"
#include "update/control_file.h"
#include "update/hashing_program_files.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/update_services.h"

namespace vlx {
namespace {

// Where the folder chooser's last choice is kept, so that the next start opens there.
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kLastFolderEntry[] = u"LastUpdateFolder";

// The folder of the update files: --dir (or the control file given), else the program's folder
// when the control file lies beside the program (empty), else the folder the user chooses (the
// chooser opens in the last one chosen); none when the user chose none.
std::optional<std::u16string> UpdateFolder(DesktopShell& shell, ProgramServices& application, ProgramFiles& files,
                                           AppMessages& messages, const DesktopArguments& arguments) {
  if (arguments.dir) return shell.PathFromArgument(*arguments.dir);
  // A program with its files beside it works on them, as it always has. Only the presence of
  // the control file is asked here; reading it, and saying what is wrong with it, is the main
  // dialog's job.
  const std::u16string beside = ProgramFilePath(files.GetProgramFolder(), kControlFileName);
  if (files.ReadFileStart(beside, 0, std::numeric_limits<std::uint64_t>::max()).status != FileReadStatus::kCannotOpen) {
    return std::u16string();
  }
  // Installed, or started from a menu: the files lie elsewhere and the user knows where.
  const std::optional<std::u16string> chosen = application.ChooseFolder(
      messages.LoadResString(kStrChooseFolder), application.ReadSetting(kSettingsSection, kLastFolderEntry));
  if (!chosen) return std::nullopt;
  if (!application.WriteSetting(kSettingsSection, kLastFolderEntry, *chosen)) {
    shell.Say("VLX880GW_Ostrevin: " + shell.TextForReport(messages.LoadResString(kStrFolderNotRemembered)) + "\n",
              Saying::kLog);
  }
  return chosen;
}

}  // namespace

int RunDesktopProgram(DesktopShell& shell, ProgramServices& application, ProgramFiles& files,
                      const ResourceChoice& resources, AppMessages& messages,
                      const std::vector<std::string>& arguments) {
  const DesktopArguments parsed = ParseDesktopArguments(arguments);
  // The texts come from the resources in use, like every other message; the part of the
  // command line they name may be anything and is made safe before it is shown.
  const auto say_text = [&shell, &messages](std::uint32_t id, std::initializer_list<std::u16string_view> values) {
    return shell.TextForReport(SafeText(FillPlaceholders(messages.LoadResString(id), values), true));
  };
  if (parsed.error) {
    const std::u16string value = shell.PathFromArgument(parsed.error->value);
    shell.Say("VLX880GW_Ostrevin: " + say_text(parsed.error->id, {value}) + "\n" +
                  say_text(kStrArgTryHelp, {u"VLX880GW_Ostrevin"}) + "\n",
              Saying::kError);
    return kUsageExitStatus;
  }
  if (parsed.help || parsed.version) {
    shell.Say(parsed.help ? DesktopArgumentsHelp() : DesktopArgumentsVersion(), Saying::kAnswer);
    return 0;
  }

  // A library too large to be one was refused unread; nothing else would show why its texts
  // are not used.
  for (const OversizedLibrary& library : resources.oversized) {
    shell.Say(shell.TextForReport(OversizedLibraryText(library.path, library.file_size, messages)), Saying::kLog);
  }
  const ResourceModule& module = messages.ResourceModuleInUse();
  shell.PrepareWindows(module);

  const std::optional<std::u16string> folder = UpdateFolder(shell, application, files, messages, parsed);
  if (!folder) {
    // Cancelled: nothing to update, and nothing is wrong with any control file. A resource
    // library made before this text existed keeps the box it always showed.
    std::u16string text = messages.LoadResString(kStrNoFolderChosen);
    if (text.empty()) text = messages.LoadResString(kStrBadControlFile);
    messages.MessageBox(text, MB_ICONINFORMATION);
    return 0;
  }

  const std::unique_ptr<PortLibrary> ports = shell.MakePorts();
  const HistoryPlace place = shell.History();
  DesktopHistory history(parsed, place, messages);
  // The station shows the history's problems in its window (and says them in the log).
  if (parsed.station) return shell.RunStation(*ports, files, messages, *folder, parsed.ports, history);
  // Said in the log now, and in the box after the first run, where the person looks.
  std::vector<std::string> unshown = history.TakeProblems();
  shell.Say(DesktopHistory::LogLines(unshown), Saying::kLog);
  RealClock clock;
  // The dialog reads the image through this, so that each run's record carries the hash of
  // the very bytes it sent.
  HashingProgramFiles image_files(files, place.sha256);
  UpdateServices services{*ports, clock, messages, image_files};
  if (parsed.port) services.named_ports.push_back(*parsed.port);

  CVLX880GWOstrevinDlg* dialog_pointer = nullptr;
  CVLX880GWOstrevinDlg dialog(
      module, services,
      [&module, &dialog_pointer] {
        CAboutDlg about(module, dialog_pointer);
        about.DoModal();
      },
      nullptr, *folder);
  dialog_pointer = &dialog;
  // The boxes stay as the system shows them; what a run saw beside its result, and a record
  // the history could not keep, are written where the session's log keeps them.
  // The history's problems (a record not kept, a factory database that cannot be reached) are
  // also shown in a box after the run's own, since nobody reads the log at a line's bench.
  dialog.SetRunReported([&shell, &history, &dialog, &messages, &image_files, &unshown](const RunReport& report) {
    shell.Say(shell.TextForReport(RunFindingsText(report, messages)), Saying::kLog);
    const std::vector<std::string> problems = history.Record(report, dialog.State(), image_files.TakeImageSha256());
    shell.Say(DesktopHistory::LogLines(problems), Saying::kLog);
    unshown.insert(unshown.end(), problems.begin(), problems.end());
    if (unshown.empty()) return;
    std::string text;
    for (const std::string& problem : std::exchange(unshown, {})) text += (text.empty() ? "" : "\n\n") + problem;
    messages.MessageBox(Utf16(text), MB_ICONEXCLAMATION);
  });
  // The end of the session during a run: the run finishes and reports first; the RF module is
  // never left in flash-write mode.
  dialog.SetSessionEndGuard(SessionEndGuard{
      messages.LoadResString(kStrSessionWait),
      [&dialog] { return dialog.Controller().IsRunning() && !dialog.State().finished.load(std::memory_order_acquire); },
      [&shell, &messages](SessionEndEvent event) {
        shell.Say(shell.TextForReport(SessionEndText(event, messages)), Saying::kLog);
      }});
  const int result = shell.RunMainDialog(dialog);
  // Records still on their way get a moment; what their sending met is left in the log.
  history.Setup().Finish();
  shell.Say(DesktopHistory::LogLines(history.TakeProblems()), Saying::kLog);
  if (result == kDialogCreateFailed && resources.source != ResourceSource::kBuiltIn) {
    // The end stays as it is; what was wrong is said where the person finds it.
    // The library's own text, or the built-in one when a library made before it has none.
    std::u16string format = messages.LoadResString(kStrLibraryCannotBeUsed);
    if (format.empty()) format = LoadBuiltInResources()->FindString(kStrLibraryCannotBeUsed).value_or(u"");
    // The dialog's problem is the window layer's technical word, kept as it stands.
    const std::u16string problem =
        shell.PathFromArgument(MainDialogProblem(*resources.module, kMainDialogTemplate, dialog.CreateFailure()));
    shell.Say("VLX880GW_Ostrevin: " + shell.TextForReport(SafeText(FillPlaceholders(format, {resources.path, problem}), true)) +
                  "\n",
              Saying::kError);
  }
  return dialog.RequestedExitStatus().value_or(0);
}

}  // namespace vlx
