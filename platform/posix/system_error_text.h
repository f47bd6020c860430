// The system's own words for an error number (errno), as its tools print them.
#pragma once

#include <string>

namespace vlx::posix {

// What a report calls the number ("errno 13: Permission denied").
inline constexpr const char* kSystemErrorName = "errno";

// "Permission denied" for EACCES; "error N" for a number the system has no text for.
std::string SystemErrorText(int error);

}  // namespace vlx::posix
