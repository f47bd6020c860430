// The program's command line on Windows, in UTF-8: main's argv holds it in the system's
// ANSI code page, which cannot hold every file name (a Japanese folder name on an English
// system), so the wide command line is taken and converted instead.
#pragma once

#include <string>
#include <vector>

namespace vlx::win32 {

// The arguments as the system splits the wide command line (CommandLineToArgvW), the
// program's name first; empty when the system cannot split it.
std::vector<std::string> Utf8Arguments();

}  // namespace vlx::win32
