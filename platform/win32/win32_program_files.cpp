#include "platform/win32/win32_program_files.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "platform/win32/utf.h"

namespace vlx {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A size the system reports is only a hint for the reservation (a file may grow).
constexpr std::size_t kMaxReserve = 16 * 1024 * 1024;
constexpr DWORD kChunk = 64 * 1024;

bool ReadUpTo(HANDLE file, std::uint64_t size_hint, std::size_t read_limit, std::vector<std::uint8_t>& bytes) {
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({size_hint, kMaxReserve, read_limit})));
  std::vector<std::uint8_t> chunk(kChunk);
  while (bytes.size() < read_limit) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(kChunk, read_limit - bytes.size()));
    DWORD got = 0;
    if (ReadFile(file, chunk.data(), want, &got, nullptr) == 0) return false;
    if (got == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return true;
}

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

FileContents Win32ProgramFiles::ReadFileExclusive(const std::u16string& path) {
  return ReadFileStart(path, std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::uint64_t>::max());
}

FileContents Win32ProgramFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                              std::uint64_t size_limit) {
  FileContents result;
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return result;
  const std::wstring wide = win32::ToWide(path);
  // A relative path is as long as the system makes it, with the current folder in front; the
  // length (with its U+0000) is worked out on the text alone, before the file is touched.
  const DWORD full_length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (path.size() >= MAX_PATH || full_length > MAX_PATH) {
    result.status = FileReadStatus::kPathTooLong;
    return result;
  }
  const FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILENAME_EXCED_RANGE) result.status = FileReadStatus::kPathTooLong;
    return result;
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return result;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return result;
  }
  result.file_size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (result.file_size > size_limit) {
    result.status = FileReadStatus::kTooLarge;
    return result;
  }
  bool read_ok = false;
  try {
    read_ok = ReadUpTo(file.get(), result.file_size, read_limit, result.bytes);
  } catch (const std::bad_alloc&) {
    read_ok = false;  // a file larger than memory cannot be read whole
  }
  if (!read_ok) {
    result.bytes = {};
    result.status = FileReadStatus::kReadError;
    return result;
  }
  result.file_size = std::max<std::uint64_t>(result.file_size, result.bytes.size());
  if (result.file_size > size_limit) {
    result.bytes = {};
    result.status = FileReadStatus::kTooLarge;
    return result;
  }
  result.status = FileReadStatus::kOk;
  return result;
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
