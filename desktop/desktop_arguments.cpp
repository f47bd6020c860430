#include "desktop/desktop_arguments.h"

#include <string_view>

#include "update/string_ids.h"
#include "vlx_version.h"

namespace vlx {
namespace {

#if defined(_WIN32)
constexpr char kSeparators[] = "\\/";
constexpr bool kDriveLetters = true;
#else
constexpr char kSeparators[] = "/";
constexpr bool kDriveLetters = false;
#endif

// The folder part of a file's path.
std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return file.substr(0, 1);
  // "C:\UpDateMng.txt": the drive's root keeps its separator.
  if (kDriveLetters && slash == 2 && file[1] == ':') return file.substr(0, 3);
  return file.substr(0, slash);
}

}  // namespace

DesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments) {
  DesktopArguments parsed;
  std::vector<std::string> files;
  bool options_end = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.help = true;
      continue;
    }
    if (argument == "--version") {
      parsed.version = true;
      continue;
    }
    if (argument == "--no-history") {
      parsed.no_history = true;
      continue;
    }
    if (argument == "--station") {
      parsed.station = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != "--port" && name != "--dir" && name != "--history-db") {
      const std::size_t letters = name.find_first_not_of('-');
      parsed.error = {kStrArgUnknownOption, letters == std::string::npos ? name : name.substr(letters)};
      return parsed;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        parsed.error = {kStrArgMissingValue, name};
        return parsed;
      }
      value = arguments[++i];
    }
    if (name == "--port" && !value->empty()) parsed.ports.push_back(*value);
    std::optional<std::string>& slot = name == "--port" ? parsed.port : name == "--dir" ? parsed.dir : parsed.history_db;
    if (name == "--port" && slot && !value->empty()) continue;  // one port only without --station: below
    if (slot || value->empty()) {
      parsed.error = {kStrArgOneValue, name};
      return parsed;
    }
    slot = *value;
  }
  if (parsed.history_db && parsed.no_history) {
    parsed.error = {kStrArgHistoryDbAndNone, {}};
    return parsed;
  }
  if (parsed.ports.size() > 1 && !parsed.station) {
    parsed.error = {kStrArgOneValue, "--port"};
    return parsed;
  }
  if (files.size() > 1) {
    parsed.error = {kStrArgUnexpected, files[1]};
    return parsed;
  }
  if (!files.empty()) {
    if (parsed.dir) {
      parsed.error = {kStrArgDirAndFile, {}};
      return parsed;
    }
    if (files.front().empty()) {
      parsed.error = {kStrArgEmptyFile, {}};
      return parsed;
    }
    parsed.dir = FolderOf(files.front());
  }
  return parsed;
}

std::string DesktopArgumentsHelp() {
  return "Usage: VLX880GW_Ostrevin [options] [FILE]\n"
         "Rewrites the firmware of the RF module in one connected VLX880GW base unit.\n"
         "UpDateMng.txt and VLX880GW_RF_Firm.bin are read from the folder that --dir or FILE\n"
         "names, else from the program's folder; when neither names one and none lies beside\n"
         "the program, the program asks for the folder.\n"
         "\n"
         "Options:\n"
         "  --port <PATH>  Use this serial device (COMn on Windows) as the only candidate instead\n"
         "                 of searching by USB id.\n"
         "  --dir <DIR>    Read UpDateMng.txt and VLX880GW_RF_Firm.bin from this folder instead\n"
         "                 of the program's folder.\n"
         "  --history-db <FILE>\n"
         "                 Append each run's record to this update history file instead of the\n"
         "                 default one.\n"
         "  --no-history   Append no record of the runs to the update history.\n"
         "  --station      Open the production station: every unit plugged in is shown and\n"
         "                 updated on its own (with --port, once per unit: only those devices).\n"
         "  -h, --help     Show this help and exit.\n"
         "  --version      Show the program's version and exit.\n"
         "\n"
         "Arguments:\n"
         "  FILE           An UpDateMng.txt: its folder is the update folder (as --dir).\n";
}

std::string DesktopArgumentsVersion() { return "VLX880GW_Ostrevin " VLX_VERSION_TEXT "\n"; }

}  // namespace vlx
