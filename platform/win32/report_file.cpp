#include "platform/win32/report_file.h"

#include <windows.h>

#include "platform/win32/utf.h"

namespace vlx::win32 {

ReportFile::~ReportFile() { Close(); }

bool ReportFile::Open(const std::string& path) {
  Close();
  failed_ = false;
  error_ = 0;
  // The reparse point itself is opened, never its target; whether the file may be emptied is
  // known only once it is known to be a plain file on a disk.
  const std::wstring wide = ToWide(Utf8ToUtf16(path));
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  if (GetFileType(file) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      error_ = ERROR_CANT_ACCESS_FILE;
      CloseHandle(file);
      return false;
    }
    if (SetEndOfFile(file) == 0) {
      error_ = static_cast<int>(GetLastError());
      CloseHandle(file);
      return false;
    }
  }
  handle_ = file;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

bool ReportFile::Drain() {
  const char* next = pbase();
  while (next < pptr()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(pptr() - next);
    if (WriteFile(static_cast<HANDLE>(handle_), next, size, &written, nullptr) == 0 || written == 0) {
      error_ = static_cast<int>(GetLastError());
      failed_ = true;
      break;
    }
    next += written;
  }
  // What could not be written is dropped: the trace is incomplete either way, and Close says so.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return !failed_;
}

ReportFile::int_type ReportFile::overflow(int_type c) {
  if (handle_ == nullptr || !Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ReportFile::sync() { return handle_ != nullptr && Drain() ? 0 : -1; }

bool ReportFile::Close() {
  if (handle_ == nullptr) return !failed_;
  Drain();
  if (CloseHandle(static_cast<HANDLE>(handle_)) == 0 && !failed_) {
    error_ = static_cast<int>(GetLastError());
    failed_ = true;
  }
  handle_ = nullptr;
  setp(nullptr, nullptr);
  return !failed_;
}

}  // namespace vlx::win32
