#include "platform/posix/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vlx::posix {
namespace {

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

mode_t CreatedFileMode() {
  const mode_t mask = umask(0);  // there is no call that only reads it
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = "is not a regular file";
      return false;
    }
  } else if (errno != ENOENT) {
    error = std::system_category().message(errno);
    return false;
  }

  // mkstemp creates with O_EXCL: a name that exists, a planted link included, is never opened.
  std::vector<char> temporary(path.begin(), path.end());
  for (const char c : std::string_view(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::system_category().message(errno);
    return false;
  }
  // Read once: umask can only be read by setting it, which would race between threads.
  static const mode_t kMode = CreatedFileMode();
  int failure = 0;
  if (fchmod(fd, kMode) != 0 || !WriteAll(fd, contents)) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.data(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.data());
    error = std::system_category().message(failure);
    return false;
  }
  return true;
}

}  // namespace vlx::posix
