#include "platform/posix/posix_program_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

bool ReadWhole(int fd, std::size_t size_hint, std::vector<std::uint8_t>& bytes) {
  bytes.reserve(std::min(size_hint, kMaxReserve));
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n > 0) {
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

std::u16string PosixProgramFiles::GetProgramFolder() const { return posix::ProgramFolderOf(ProgramPath()); }

FileContents PosixProgramFiles::ReadFileExclusive(const std::u16string& path) {
  FileContents result;
  if (path.size() >= kMaxPathUnits || path.empty() || path.find(u'\0') != std::u16string::npos) {
    return result;
  }
  const std::string native = posix::Utf16ToUtf8(path);
  // Non-blocking, so that opening a FIFO cannot wait for a writer; it is refused below.
  const FileDescriptor file(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return result;
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return result;

  bool read_whole = false;
  try {
    read_whole = ReadWhole(file.get(), static_cast<std::size_t>(info.st_size), result.bytes);
  } catch (const std::bad_alloc&) {
    read_whole = false;  // a file larger than memory cannot be read whole
  }
  if (!read_whole) {
    result.bytes = {};
    result.status = FileReadStatus::kReadError;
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
