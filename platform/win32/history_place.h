// Where this machine keeps the update history, and who and where a run is, for its record.
#pragma once

#include <string>

namespace vlx::win32 {

// %LOCALAPPDATA%\VLX880GW\history.sqlite3 (UTF-8); empty when the folder is not known.
std::string DefaultHistoryPath();

// The computer's name (GetComputerNameW), UTF-8; empty when the system gives none.
std::string HostName();

// The account the program runs as (GetUserNameW), UTF-8; empty when the system gives none.
std::string UserName();

}  // namespace vlx::win32
