// What every command of vlx880gw-update shares, written once: the resources and the
// operator's messages on the console, the update folder, the rule from the options to the
// candidate ports, the one read of the control file (which names its path when it fails),
// the files whose image read also yields the report's SHA-256, and the end of the output.
// Each command (a single run, --check, a batch, --list and --identify) keeps only its own
// logic on top of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/app_messages.h"
#include "resources/resource_choice.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/console_message_sink.h"
#include "cli/command_environment.h"
#include "link/port_library.h"
#include "update/hashing_program_files.h"
#include "update/program_files.h"
#include "update/run_findings.h"
#include "update/unit_discovery.h"
#include "update/update_descriptor.h"

namespace vlx::cli {

// The devices named with --port, each device once, in the order given: a name repeated, or
// another path to the same device (a symbolic link), would otherwise count as units of their
// own and fail as busy against the one that holds the port. Without `identity`, by spelling.
std::vector<std::string> DistinctDevices(const std::vector<std::string>& named, const DeviceIdentityLookup& identity);

// The line a stop signal writes while a run is under way ("vlx880gw-update: TEXT" and a line
// feed), from the resources the commands will use. Made before the signals are caught, as the
// handler can only write what is ready.
std::string StopNotice(ProgramFiles& files, std::string_view user_language);

class CommandSession {
 public:
  // With --json the console keeps standard output free for the JSON report.
  CommandSession(const CliOptions& options, CommandEnvironment& env);
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;

  const CliOptions& options() const { return options_; }
  CommandEnvironment& env() { return env_; }
  Console& console() { return console_; }
  AppMessages& messages() { return messages_; }
  const AppMessages& messages() const { return messages_; }
  const ResourceModule& resources() const { return *resources_.module; }
  // --dir, or the program's own folder.
  const std::u16string& folder() const { return folder_; }
  // The environment's files; the image read through them yields ImageSha256.
  ProgramFiles& files() { return files_; }
  // SHA-256 of the image as the last read of it brought it (the very bytes the run used);
  // nothing before a read or when the file was not read whole.
  const std::optional<std::string>& ImageSha256() const { return files_.image_sha256(); }

  // The string `id` of the resources in use, as UTF-8 for a terminal.
  std::string Text(std::uint32_t id) const;
  // "vlx880gw-update: LINE" on standard error. Whatever part of `line` came from outside must
  // have passed Console::TerminalText.
  void Say(std::string_view line);
  // String `id` with its placeholders "%1".."%9" filled with `values`, which must have passed
  // Console::TerminalText where they came from outside.
  std::string Text(std::uint32_t id, std::initializer_list<std::string_view> values) const;
  // "vlx880gw-update: [UNIT: ]WARNING: FINDING" for each finding of a run, and the closing
  // warning when the run reported success anyway; `unit` (a batch's device) has passed
  // Console::TerminalText.
  void SayWarnings(const std::vector<RunFinding>& findings, bool succeeded, std::string_view unit = {});
  // "vlx880gw-update: PATH: TEXT" for the program file `name` of the update folder and string
  // `id`; `detail` (our own words, numbers) goes in brackets after the path.
  void SayAboutFile(std::u16string_view name, std::uint32_t id, std::string_view detail = {});
  // Why a program file could not be used, with the path that was used. A file missing from
  // the program's own folder when no --dir was given is no folder at all: that is said plainly,
  // with how to name one.
  // A file another program holds is named with its holder where the system tells.
  void SayFileProblem(std::u16string_view name, const FileReadOutcome& read, std::uint64_t size_limit = 0);

  // Reads the control file of the update folder into `descriptor`. When it cannot be read,
  // names its path, why and what to do on standard error, shows string 1002 with the
  // information icon as the desktop program does before it ends, and returns false.
  bool ReadControlFile(UpdateDescriptor& descriptor);

  // The one rule from the options to the candidates: the devices named with --port, each
  // device once however it was spelt (the first spelling is kept); empty when the search by
  // USB identifier is to be made.
  const std::vector<std::string>& NamedDevices() const { return named_devices_; }
  // Every candidate of a command that takes all the units there are (a batch, --list,
  // --identify), each test-opened: the named devices, or the search by USB identifier and
  // then the units that the search's port table cannot number (ttyACM128 and above, say),
  // tried by their device so that none is left out.
  FindResult FindCandidates(PortLibrary& ports);

  // Ends the output: anything that could not be written is no success. A lost report or
  // `extra_loss` (a trace that could not be completed) gives kUsage, with a line that says so.
  int Finish(int status, bool extra_loss = false);

 private:
  const CliOptions& options_;
  CommandEnvironment& env_;
  ResourceChoice resources_;
  Console console_;
  ConsoleMessageSink sink_;
  AppMessages messages_;
  HashingProgramFiles files_;
  std::u16string folder_;
  std::vector<std::string> named_devices_;
};

}  // namespace vlx::cli
