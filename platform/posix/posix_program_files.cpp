#include "platform/posix/posix_program_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <limits>
#include <new>

#include "platform/posix/utf.h"

namespace vlx {
namespace {

// Closes the descriptor (and with it the lock) on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The target of /proc/self/exe, whatever its length; empty when it cannot be read.
std::string ProgramPath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);  // possibly cut off: try again with more room
  }
}

// A size that stat reports is only a hint (files in /proc report 0, a file may grow).
constexpr std::size_t kMaxReserve = 16 * 1024 * 1024;

// Reads until the end of the file or until `read_limit` bytes are held.
bool ReadUpTo(int fd, std::size_t size_hint, std::size_t read_limit, std::vector<std::uint8_t>& bytes) {
  bytes.reserve(std::min({size_hint, kMaxReserve, read_limit}));
  std::array<std::uint8_t, 64 * 1024> chunk{};
  while (bytes.size() < read_limit) {
    const std::size_t want = std::min(chunk.size(), read_limit - bytes.size());
    const ssize_t n = read(fd, chunk.data(), want);
    if (n > 0) {
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::u16string PosixProgramFiles::GetProgramFolder() const { return posix::ProgramFolderOf(ProgramPath()); }

FileContents PosixProgramFiles::ReadFileExclusive(const std::u16string& path) {
  return ReadFileStart(path, std::numeric_limits<std::size_t>::max(),
                       std::numeric_limits<std::uint64_t>::max());
}

FileContents PosixProgramFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                              std::uint64_t size_limit) {
  FileContents result;
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return result;
  const std::string native = posix::Utf16ToUtf8(path);
  // PATH_MAX counts the terminating NUL.
  if (native.size() >= static_cast<std::size_t>(PATH_MAX)) {
    result.status = FileReadStatus::kPathTooLong;
    return result;
  }
  // Non-blocking, so that opening a FIFO cannot wait for a writer; it is refused below.
  const FileDescriptor file(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    // A single name beyond the file system's limit is a path too long as well.
    if (errno == ENAMETOOLONG) result.status = FileReadStatus::kPathTooLong;
    return result;
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
  result.file_size = static_cast<std::uint64_t>(info.st_size);
  if (result.file_size > size_limit) {
    result.status = FileReadStatus::kTooLarge;
    return result;
  }
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return result;

  bool read_ok = false;
  try {
    read_ok = ReadUpTo(file.get(), static_cast<std::size_t>(info.st_size), read_limit, result.bytes);
  } catch (const std::bad_alloc&) {
    read_ok = false;  // a file larger than memory cannot be read whole
  }
  if (!read_ok) {
    result.bytes = {};
    result.status = FileReadStatus::kReadError;
    return result;
  }
  // A file that grew since the open: what was read counts, within the size limit.
  result.file_size = std::max<std::uint64_t>(result.file_size, result.bytes.size());
  if (result.file_size > size_limit) {
    result.bytes = {};
    result.status = FileReadStatus::kTooLarge;
    return result;
  }
  result.status = FileReadStatus::kOk;
  return result;
}

namespace posix {

std::u16string ProgramFolderOf(std::string_view program_path) {
  const std::size_t slash = program_path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return Utf8ToUtf16(program_path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace posix

}  // namespace vlx
