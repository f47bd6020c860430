// Where a program of the Windows subsystem (no console of its own) speaks to the person who
// started it: into the standard streams it was given (a file or a pipe), else into the console
// of the process that started it (a command prompt), else nowhere, and the caller shows a
// message box instead.
#pragma once

#include <string>

namespace vlx::win32 {

// Attaches the process to its parent's console when its standard output and error lead
// nowhere; streams given to it (a file, a pipe) stay as they are. Call once at start-up.
void UseParentConsole();

// Writes `text` (UTF-8) to standard error (`error`) or standard output, as wide text on a
// console so that Japanese shows whatever the console's code page; false when the stream
// leads nowhere (no console and nothing redirected).
bool WriteToPerson(const std::string& text, bool error);

}  // namespace vlx::win32
