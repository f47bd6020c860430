// Where this machine keeps the update history, and who and where a run is, for its record.
#pragma once

#include <string>

namespace vlx::posix {

// $XDG_STATE_HOME/vlx880gw/history.sqlite3, or ~/.local/state/vlx880gw/history.sqlite3 when
// that is unset or not an absolute path (as the base directory rules say); empty when the
// user has no home either.
std::string DefaultHistoryPath();

// The machine's name (gethostname); empty when the system gives none.
std::string HostName();

// The account the program runs as (its login name from the password database, else the
// number); never empty.
std::string UserName();

}  // namespace vlx::posix
