/*
 * Opens a write handle without following reparse points, checks that a disk object is a plain file
 * before emptying it, and writes in a loop until every byte has been taken. The last system error
 * code is kept in error_ for the caller.
 */
#include "platform/win32/report_file.h"

#include <windows.h>

#include "platform/win32/utf.h"

namespace vlx::win32 {

ReportFile::~ReportFile() { Close(); }

bool ReportFile::Open(const std::string& path) {
  // Opening again first closes the file held before.
  Close();
  error_ = 0;
  // The reparse point itself is opened, never its target; whether the file may be emptied is
  // known only once it is known to be a plain file on a disk.
  const std::wstring wide = ToWide(Utf8ToUtf16(path));
  // OPEN_ALWAYS opens an existing file without truncating it, so nothing is lost before the checks
  // below; other processes may still read it.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  // Only disk files are checked and emptied; devices and pipes are written as they are.
  if (GetFileType(file) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      // The open itself succeeded here, so a fixed code stands in for the refusal of a link or
      // folder.
      error_ = ERROR_CANT_ACCESS_FILE;
      CloseHandle(file);
      return false;
    }
    // The new handle is at position 0, so setting the end there empties an existing file.
    if (SetEndOfFile(file) == 0) {
      error_ = static_cast<int>(GetLastError());
      CloseHandle(file);
      return false;
    }
  }
  handle_ = file;
  return true;
}

bool ReportFile::Write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile may take fewer bytes than asked: of 10 bytes, 4 may be written and the next pass
    // sends the other 6; a pass that writes nothing ends the loop as a failure.
    if (WriteFile(static_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                  nullptr) == 0 ||
        written == 0) {
      error_ = static_cast<int>(GetLastError());
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

bool ReportFile::Close() {
  // Closing a file that is not open succeeds.
  if (handle_ == nullptr) return true;
  const bool closed = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
  if (!closed) error_ = static_cast<int>(GetLastError());
  // The handle is dropped even when closing failed, so it is never closed a second time.
  handle_ = nullptr;
  return closed;
}

}  // namespace vlx::win32
