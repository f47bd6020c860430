/*
 * Lets a program without a console of its own reach the person who started it. UseParentConsole
 * attaches to the parent's console only when neither standard output nor standard error leads
 * anywhere, then reopens the C runtime streams on that console. WriteToPerson then writes wide
 * text to a console handle, or UTF-8 bytes through the C++ streams to a file or pipe.
 */
#include "platform/win32/parent_console.h"

#include <cstdio>
#include <iostream>

#include "platform/win32/utf.h"

#include <windows.h>

namespace vlx::win32 {
namespace {

// A handle counts as leading somewhere when it is set and the system can tell its type (disk,
// character device or pipe).
bool LeadsSomewhere(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  // One redirected stream is enough to leave both streams untouched, so output is never split
  // between a file and a console.
  if (LeadsSomewhere(GetStdHandle(STD_OUTPUT_HANDLE)) || LeadsSomewhere(GetStdHandle(STD_ERROR_HANDLE))) return;
  // Attaching fails when the parent has no console, and both streams then stay unconnected.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // The C runtime's streams were set up before there was a console: they are opened on it now.
  FILE* ignored = nullptr;
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
  // Clears any failure state the streams took on from writes made before they had a console.
  std::cout.clear();
  std::cerr.clear();
}

bool WriteToPerson(const std::string& text, bool error) {
  HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!LeadsSomewhere(handle)) return false;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle; a file or pipe gets the UTF-8 bytes
  // unchanged through the stream.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ToWide(Utf8ToUtf16(text));
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
  }
  std::ostream& stream = error ? std::cerr : std::cout;
  stream << text;
  stream.flush();
  return static_cast<bool>(stream);
}

}  // namespace vlx::win32
