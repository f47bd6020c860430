#include "platform/posix/posix_program_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "link/hex_format.h"
#include "platform/posix/utf.h"

namespace vlx {
namespace {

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

std::string CommandOf(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string ProcLocks() {
  std::ifstream locks("/proc/locks");
  std::ostringstream text;
  text << locks.rdbuf();
  return text.str();
}

// The descriptor closes (and with it the lock ends) when the file is destroyed.
class PosixOpenedFile final : public OpenedFile {
 public:
  PosixOpenedFile(int fd, const struct stat& info) : fd_(fd), info_(info) {}
  ~PosixOpenedFile() override { close(fd_); }
  PosixOpenedFile(const PosixOpenedFile&) = delete;
  PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

  std::uint64_t Size() const override { return static_cast<std::uint64_t>(info_.st_size); }

  FileReadStatus LockForReading(std::u16string& held_by) override {
    if (flock(fd_, LOCK_SH | LOCK_NB) == 0) return FileReadStatus::kOk;
    if (errno != EWOULDBLOCK) return FileReadStatus::kCannotOpen;
    held_by = posix::Utf8ToUtf16(posix::LockHoldersOf(ProcLocks(), major(info_.st_dev), minor(info_.st_dev),
                                                      static_cast<unsigned long long>(info_.st_ino), CommandOf));
    return FileReadStatus::kInUse;
  }

  std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  int fd_;
  struct stat info_;
};

}  // namespace

std::u16string PosixProgramFiles::GetProgramFolder() const { return posix::ProgramFolderOf(ProgramPath()); }

std::size_t PosixProgramFiles::NativePathLength(const std::u16string& path) const {
  return posix::Utf16ToUtf8(path).size();
}

std::size_t PosixProgramFiles::PathLimit() const { return static_cast<std::size_t>(PATH_MAX); }

FileOpening PosixProgramFiles::OpenForReading(const std::u16string& path) {
  FileOpening opening;
  // Non-blocking, so that opening a FIFO cannot wait for a writer; it is refused below.
  const int fd = open(posix::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // A single name beyond the file system's limit is a path too long as well.
    if (errno == ENAMETOOLONG) opening.status = FileReadStatus::kPathTooLong;
    return opening;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return opening;
  }
  opening.file = std::make_unique<PosixOpenedFile>(fd, info);
  opening.status = FileReadStatus::kOk;
  return opening;
}

namespace posix {

std::u16string ProgramFolderOf(std::string_view program_path) {
  const std::size_t slash = program_path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return Utf8ToUtf16(program_path.substr(0, slash == 0 ? 1 : slash));
}

std::string LockHoldersOf(std::string_view locks, unsigned device_major, unsigned device_minor,
                          unsigned long long inode, std::string (*command_of)(int pid)) {
  // A line: "1: FLOCK  ADVISORY  READ 1234 08:01:131090 0 EOF"; a waiting lock has "->"
  // after its number and holds nothing yet.
  const std::string wanted = FormatHex(device_major, 2, HexCase::kLower) + ':' +
                             FormatHex(device_minor, 2, HexCase::kLower) + ':' + std::to_string(inode);
  std::string holders;
  std::istringstream lines{std::string(locks)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> file) || file != wanted || access != "WRITE") continue;
    int process = 0;
    try {
      process = std::stoi(pid);
    } catch (const std::exception&) {
      continue;
    }
    if (process <= 0) continue;  // an open file description's lock names no process
    std::string name = command_of(process);
    if (!holders.empty()) holders += ", ";
    holders += (name.empty() ? std::string("?") : name) + " (pid " + std::to_string(process) + ")";
  }
  return holders;
}

}  // namespace posix

}  // namespace vlx
