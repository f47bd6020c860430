// Where this machine keeps the update history, and who and where a run is, for its record.
#pragma once

#include <string>

namespace vlx::posix {

// $XDG_STATE_HOME/vlx880gw/history.sqlite3, or ~/.local/state/vlx880gw/history.sqlite3 when
// that is unset or not an absolute path (as the base directory rules say); empty when the
// user has no home either.
std::string DefaultHistoryPath();

// Where the environment says settings live, for the settings files' paths (FactorySettingsPaths):
// XDG_CONFIG_DIRS and XDG_CONFIG_HOME as they stand (empty when unset), and the user's home
// folder ($HOME when absolute, else the password database's; empty when neither gives one).
struct ConfigPlaces {
  std::string xdg_config_dirs;
  std::string xdg_config_home;
  std::string home;
};
ConfigPlaces UserConfigPlaces();

// The machine's name (gethostname); empty when the system gives none.
std::string HostName();

// The account the program runs as (its login name from the password database, else the
// number); never empty.
std::string UserName();

}  // namespace vlx::posix
