// The command line of VLX880GW_Ostrevin, the same on every system. The program needs none;
// --port names the unit's port when searching by USB id is not wanted (a COM port, a
// simulator's pseudo-terminal, a device that the search cannot see), and --dir (or an
// UpDateMng.txt given as the one argument, as a file manager or Explorer passes it) names the
// folder of the update files, as with the command-line updater.
//
// Arguments are taken as the system gives them: bytes on Linux (a folder whose name is not
// valid UTF-8 still names that folder), UTF-8 on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlx {

struct DesktopArguments {
  std::optional<std::string> port;
  // --station: the production station's window instead of the single-unit dialog. There
  // --port may be given once per unit; every device named is in `ports` (the first also in
  // `port`).
  bool station = false;
  std::vector<std::string> ports;
  // The update folder: --dir DIR, or the folder of an UpDateMng.txt given as the one argument;
  // none: the program's folder.
  std::optional<std::string> dir;
  // The update history: --history-db FILE instead of the default file; --no-history keeps none.
  std::optional<std::string> history_db;
  bool no_history = false;
  bool help = false;
  bool version = false;
  // Set when the command line is wrong: the string that says why, and the part of the
  // command line it names (its "%1"), as given.
  struct Error {
    std::uint32_t id = 0;
    std::string value;
    friend bool operator==(const Error&, const Error&) = default;
  };
  std::optional<Error> error;
};

// Parses the arguments (the program's name first). Options take their value as the next
// argument or after '='. A file's folder is found with '/' as separator, and on Windows '\'
// and a drive's root too.
DesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments);

// The help text and the version line, each ending in a line feed.
std::string DesktopArgumentsHelp();
std::string DesktopArgumentsVersion();

// Exit status of a command line that is wrong (the command-line updater uses the same).
inline constexpr int kUsageExitStatus = 2;

}  // namespace vlx
