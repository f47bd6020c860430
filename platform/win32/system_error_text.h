// The system's own words for a Windows error code (GetLastError), as its tools print them.
#pragma once

#include <string>

namespace vlx::win32 {

// What a report calls the number ("Windows error 5: Access is denied.").
inline constexpr const char* kSystemErrorName = "Windows error";

// "Access is denied." for ERROR_ACCESS_DENIED, in the system's language, in UTF-8 and
// without the line break the system ends it with; "error N" for a code without a text.
std::string SystemErrorText(int error);

}  // namespace vlx::win32
