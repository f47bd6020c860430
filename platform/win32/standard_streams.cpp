#include "platform/win32/standard_streams.h"

#include <windows.h>

#include <cstdlib>

namespace vlx::win32 {
namespace {

UINT previous_output_code_page = 0;

void RestoreOutputCodePage() {
  if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool IgnoreBrokenPipes() { return true; }

bool UseUtf8Console() {
  const UINT current = GetConsoleOutputCP();
  if (current == 0) return true;  // no console: nothing to switch
  if (current == CP_UTF8) return true;
  if (SetConsoleOutputCP(CP_UTF8) == 0) return false;
  if (previous_output_code_page == 0) {
    previous_output_code_page = current;
    std::atexit(RestoreOutputCodePage);
  }
  return true;
}

}  // namespace vlx::win32
