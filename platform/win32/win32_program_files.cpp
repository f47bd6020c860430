#include "platform/win32/win32_program_files.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/win32/utf.h"

namespace vlx {
namespace {

// The handle closes when the file is destroyed. The open shares reading only: other readers
// (a backup, a virus scanner) read alongside, no writer gets in while it is read, and one that
// has the file open for writing makes the open fail with a sharing violation. There is no
// lock to take beyond it.
class Win32OpenedFile final : public OpenedFile {
 public:
  Win32OpenedFile(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~Win32OpenedFile() override { CloseHandle(handle_); }
  Win32OpenedFile(const Win32OpenedFile&) = delete;
  Win32OpenedFile& operator=(const Win32OpenedFile&) = delete;

  std::uint64_t Size() const override { return size_; }
  FileReadStatus LockForReading(std::u16string&) override { return FileReadStatus::kOk; }
  std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    DWORD got = 0;
    if (ReadFile(handle_, buffer.data(), want, &got, nullptr) == 0) return -1;
    return static_cast<std::ptrdiff_t>(got);
  }

 private:
  HANDLE handle_;
  std::uint64_t size_;
};

}  // namespace

std::u16string Win32ProgramFiles::GetProgramFolder() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return win32::ProgramFolderOf(win32::FromWide(path));
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);  // cut off: try again with more room
  }
}

// A relative path is as long as the system makes it, with the current folder in front; the
// length is worked out on the text alone (GetFullPathNameW touches no file), before the open.
std::size_t Win32ProgramFiles::NativePathLength(const std::u16string& path) const {
  const DWORD full_length = GetFullPathNameW(win32::ToWide(path).c_str(), 0, nullptr, nullptr);  // with its U+0000
  return std::max<std::size_t>(path.size(), full_length > 0 ? full_length - 1 : 0);
}

std::size_t Win32ProgramFiles::PathLimit() const { return MAX_PATH; }

FileOpening Win32ProgramFiles::OpenForReading(const std::u16string& path) {
  FileOpening opening;
  const std::wstring wide = win32::ToWide(path);
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILENAME_EXCED_RANGE) opening.status = FileReadStatus::kPathTooLong;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) opening.status = FileReadStatus::kInUse;
    return opening;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return opening;
  }
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  opening.file = std::make_unique<Win32OpenedFile>(handle, size);
  opening.status = FileReadStatus::kOk;
  return opening;
}

namespace win32 {

std::u16string ProgramFolderOf(std::u16string_view program_path) {
  const std::size_t last = program_path.find_last_of(u"\\/");
  if (last == std::u16string_view::npos) return {};
  // "C:\prog.exe" -> "C:\"; "\prog.exe" -> "\"
  if (last == 0 || (last == 2 && program_path[1] == u':')) return std::u16string(program_path.substr(0, last + 1));
  return std::u16string(program_path.substr(0, last));
}

}  // namespace win32

}  // namespace vlx
