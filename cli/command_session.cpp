#include "cli/command_session.h"

#include <algorithm>

#include "resources/resource_reader.h"
#include "cli/exit_status.h"
#include "cli/native_platform.h"
#include "update/control_file.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx::cli {
namespace {

constexpr std::string_view kPrefix = "vlx880gw-update: ";

}  // namespace

std::vector<std::string> DistinctDevices(const std::vector<std::string>& named, const DeviceIdentityLookup& identity) {
  std::vector<std::string> distinct;
  std::vector<std::string> seen;
  for (const std::string& device : named) {
    // A device the system cannot tell is known by its spelling; the two kinds of key are kept
    // apart, so that no spelling can pass for another device's identity.
    std::string key = device;
    if (identity) {
      if (const std::optional<std::string> id = identity(device)) key = "\x01" + *id;
    }
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(std::move(key));
    distinct.push_back(device);
  }
  return distinct;
}

std::string StopNotice(ProgramFiles& files, std::string_view user_language) {
  const ResourceChoice resources = ChooseResourceModule(files, user_language);
  return std::string(kPrefix) + Console::TerminalText(resources.module->FindString(kStrStopNotice).value_or(u"")) +
         "\n";
}

CommandSession::CommandSession(const CliOptions& options, CommandEnvironment& env)
    : options_(options),
      env_(env),
      resources_(ChooseResourceModule(env.files, env.user_language)),
      console_(env.out, env.err, env.progress_mode, !options.json),
      sink_(console_),
      messages_(*resources_.module, sink_),
      files_(env.files, native::Sha256),
      folder_(options.dir ? native::Utf8ToUtf16(*options.dir) : env.files.GetProgramFolder()),
      named_devices_(DistinctDevices(options.ports, env.device_identity)) {
  // A library too large to be one is named, as nothing else would show why its texts are
  // not used.
  for (const OversizedLibrary& library : resources_.oversized) {
    Say(Console::TerminalText(library.path) + " (" + std::to_string(library.file_size) + " > " +
        std::to_string(kMaxResourceLibrarySize) + "): " + Text(kStrLibraryTooLarge));
  }
}

std::string CommandSession::Text(std::uint32_t id) const {
  return Console::TerminalText(messages_.LoadResString(id));
}

std::string CommandSession::Text(std::uint32_t id, std::initializer_list<std::string_view> values) const {
  return FillPlaceholders(Text(id), values);
}

void CommandSession::SayWarnings(const std::vector<RunFinding>& findings, bool succeeded, std::string_view unit) {
  const std::string head = (unit.empty() ? std::string() : std::string(unit) + ": ") + Text(kStrWarning) + ": ";
  for (const RunFinding& finding : findings) Say(head + Console::TerminalText(FindingMessage(finding, messages_)));
  if (succeeded && !findings.empty()) Say(head + Text(kStrMayRunOldFirmware));
}

void CommandSession::Say(std::string_view line) {
  env_.err << kPrefix << line << '\n';
  env_.err.flush();
}

void CommandSession::SayAboutFile(std::u16string_view name, std::uint32_t id, std::string_view detail) {
  std::string line = Console::TerminalText(ProgramFilePath(folder_, name));
  if (!detail.empty()) line += " (" + std::string(detail) + ")";
  Say(line + ": " + Text(id));
}

void CommandSession::SayFileProblem(std::u16string_view name, const FileReadOutcome& read,
                                    std::uint64_t size_limit) {
  switch (read.status) {
    case FileReadStatus::kPathTooLong: SayAboutFile(name, kStrFilePathTooLong); return;
    case FileReadStatus::kTooLarge:
      SayAboutFile(name, kStrFileTooLarge, std::to_string(read.file_size) + " > " + std::to_string(size_limit));
      return;
    case FileReadStatus::kInUse:
      SayAboutFile(name, kStrFileInUse, Console::TerminalText(read.held_by));
      return;
    case FileReadStatus::kReadError: SayAboutFile(name, kStrFileReadFailed); return;
    case FileReadStatus::kCannotOpen:
      // Not the folder the operator chose but the one the program happened to be in: what is
      // missing is a folder, and that is what to say.
      if (!options_.dir) {
        Say(Text(kStrNoUpdateFolder) + " (" + Console::TerminalText(ProgramFilePath(folder_, name)) + ")");
        return;
      }
      SayAboutFile(name, kStrFileCannotOpen);
      return;
    case FileReadStatus::kOk: return;
  }
}

bool CommandSession::ReadControlFile(UpdateDescriptor& descriptor) {
  FileReadOutcome read;
  if (ReadUpdateControlFile(files_, folder_, messages_, descriptor, &read) >= 0) return true;
  SayFileProblem(kControlFileName, read, kMaxControlFileSize);
  // As the desktop program does before it ends: the message, with the information icon.
  messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
  return false;
}

FindResult CommandSession::FindCandidates(PortLibrary& ports) {
  FindResult found = FindUnitPort(ports, named_devices_);
  if (!named_devices_.empty() || !env_.devices_beyond_search) return found;
  const std::vector<std::string> beyond = env_.devices_beyond_search();
  if (beyond.empty()) return found;
  const FindResult more = FindUnitPort(ports, beyond);
  found.tried.insert(found.tried.end(), more.tried.begin(), more.tried.end());
  return found;
}

int CommandSession::Finish(int status, bool extra_loss) {
  env_.out.flush();
  const bool report_lost = env_.out.fail();
  if (report_lost) Say(Text(kStrReportLost));
  env_.err.flush();
  return report_lost || extra_loss ? ToInt(ExitStatus::kUsage) : status;
}

}  // namespace vlx::cli
