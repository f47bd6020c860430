// Where the factory database is configured when no --history-url is given: the settings file
// history.conf (history.conf(5)), one setting a line:
//
//   # the line's factory database
//   url=postgresql://station@factory-db.example/line3
//
// Blank lines and lines starting with # are comments; other keys are left for later versions.
// It is read from the system's folders first, /etc/xdg/vlx880gw/history.conf (a line PC whose
// operator accounts share one setting), then from the user's
// $XDG_CONFIG_HOME/vlx880gw/history.conf (~/.config/vlx880gw/history.conf when the variable is
// unset): a key the user's file sets wins over the system's. The parser takes the files'
// texts; ReadFactorySettings reads the files for the programs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/resource_module.h"

namespace vlx {

// The settings file's path from the environment's values (empty when unset). A relative
// XDG_CONFIG_HOME is ignored, as the base directory rules ask. Empty when neither gives a path.
std::string FactorySettingsPath(std::string_view xdg_config_home, std::string_view home);

// Every settings file in the order they are read, the least important first: those of the
// system's folders (XDG_CONFIG_DIRS, a colon-separated list, the most important first; /etc/xdg
// when it is unset or names no absolute folder), then the user's (FactorySettingsPath, when
// there is one).
std::vector<std::string> FactorySettingsPaths(std::string_view xdg_config_dirs, std::string_view xdg_config_home,
                                              std::string_view home);

struct FactorySettings {
  std::string url;      // empty: no factory database is configured
  std::string problem;  // why the file's url cannot be used (then `url` is empty)
};

// Reads the settings file's text; `file` names it in the problem's sentence, which is one of
// `texts`. The url is checked as a --history-url is: one with a password is refused, never used.
FactorySettings ParseFactorySettings(std::string_view text, std::string_view file, const ResourceModule& texts);

// The settings file at `path` read and parsed; a missing file (or an empty path) configures no
// factory database and is no problem. A file larger than a settings file can be is refused.
FactorySettings ReadFactorySettings(const std::string& path, const ResourceModule& texts);

// The settings files at `paths` (FactorySettingsPaths' order), each key from the last file that
// sets it. A file that cannot be read is said in `problem` and the others still count; a url
// that cannot be used is not replaced by an earlier file's.
FactorySettings ReadFactorySettings(std::span<const std::string> paths, const ResourceModule& texts);

}  // namespace vlx
