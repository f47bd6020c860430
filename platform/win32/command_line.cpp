/*
 * Splits the wide command line with the system's own rules and converts each argument from UTF-16
 * to UTF-8, then frees the system's array.
 */
#include "platform/win32/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/utf.h"

namespace vlx::win32 {

std::vector<std::string> Utf8Arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  // A failed split returns no arguments, and then nothing has to be freed.
  if (arguments == nullptr) return {};
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(Utf16ToUtf8(FromWide(arguments[i])));
  LocalFree(arguments);
  return out;
}

}  // namespace vlx::win32
