// Where the factory database is configured when no --history-url is given: the settings file
// $XDG_CONFIG_HOME/vlx880gw/history.conf (~/.config/vlx880gw/history.conf when the variable
// is unset), one setting a line:
//
//   # the line's factory database
//   url=postgresql://station@factory-db.example/line3
//
// Blank lines and lines starting with # are comments; other keys are left for later versions.
// The platform reads the file and hands its text in; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// The settings file's path from the environment's values (empty when unset). A relative
// XDG_CONFIG_HOME is ignored, as the base directory rules ask. Empty when neither gives a path.
std::string FactorySettingsPath(std::string_view xdg_config_home, std::string_view home);

struct FactorySettings {
  std::string url;      // empty: no factory database is configured
  std::string problem;  // why the file's url cannot be used (then `url` is empty)
};

// Reads the settings file's text; `file` names it in the problem's sentence. The url is
// checked as a --history-url is: one with a password is refused, never used.
FactorySettings ParseFactorySettings(std::string_view text, std::string_view file);

}  // namespace vlx
