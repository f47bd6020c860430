// Whether the program runs under Wine rather than on Windows, for the few places where Wine's
// own way of doing something would hurt the program's callers.
#pragma once

namespace vlx::win32 {

// True under Wine: its ntdll exports its version (wine_get_version), Windows' does not.
bool RunsUnderWine();

}  // namespace vlx::win32
