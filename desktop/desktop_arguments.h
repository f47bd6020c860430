// The command line of VLX880GW_Ostrevin on Windows, read without a toolkit: --port COMn names
// the unit's COM port when searching by USB id is not wanted, --dir (or an UpDateMng.txt given
// as the one argument, as Explorer passes it) names the folder of the update files, as with
// the command-line updater. The Linux program reads the same options through Qt
// (desktop_options.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vlx {

struct DesktopArguments {
  std::optional<std::string> port;  // UTF-8
  // The update folder: --dir DIR, or the folder of an UpDateMng.txt given as the one argument;
  // none: the program's folder.
  std::optional<std::string> dir;
  bool help = false;
  bool version = false;
  std::string error;  // non-empty: the command line is wrong
};

// Parses the arguments (UTF-8, the program's name first). Options take their value as the
// next argument or after '='.
DesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments);

// The help text and the version line, each ending in a line feed.
std::string DesktopArgumentsHelp();
std::string DesktopArgumentsVersion();

}  // namespace vlx
