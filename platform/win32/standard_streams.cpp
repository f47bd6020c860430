#include "platform/win32/standard_streams.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace vlx::win32 {
namespace {

UINT previous_output_code_page = 0;

void RestoreOutputCodePage() {
  if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
}

std::mutex previous_modes_mutex;
std::vector<std::pair<HANDLE, DWORD>> previous_modes;

void RestoreConsoleModes() {
  const std::lock_guard lock(previous_modes_mutex);
  for (const auto& [handle, mode] : previous_modes) SetConsoleMode(handle, mode);
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) return false;
  // The mode belongs to the console, which outlives the program: the shell gets it back as
  // it was.
  const std::lock_guard lock(previous_modes_mutex);
  if (previous_modes.empty()) std::atexit(RestoreConsoleModes);
  previous_modes.emplace_back(handle, mode);
  return true;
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
