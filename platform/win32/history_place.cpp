/*
 * Builds the per-user history database path from LOCALAPPDATA and reads the computer and account
 * names, converting the system's UTF-16 to UTF-8; each function returns an empty string when its
 * system call fails.
 */
#include "platform/win32/history_place.h"

#include <windows.h>

#include "platform/win32/utf.h"

namespace vlx::win32 {

std::string DefaultHistoryPath() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
  // A result of MAX_PATH or more is the size the variable would need, so a too-long value gives an
  // empty path instead of a truncated one.
  if (length == 0 || length >= MAX_PATH) return {};
  return Utf16ToUtf8(FromWide(std::wstring_view(buffer, length))) + "\\VLX880GW\\history.sqlite3";
}

std::string HostName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  // On success the system sets `length` to the name's length without the terminator.
  if (!GetComputerNameW(buffer, &length)) return {};
  return Utf16ToUtf8(FromWide(std::wstring_view(buffer, length)));
}

std::string UserName() {
  wchar_t buffer[257];
  DWORD length = 257;
  if (!GetUserNameW(buffer, &length) || length == 0) return {};
  // The length counts the terminating null.
  return Utf16ToUtf8(FromWide(std::wstring_view(buffer, length - 1)));
}

}  // namespace vlx::win32
