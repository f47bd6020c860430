#include "platform/posix/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vlx::posix {

ReportFile::~ReportFile() { Close(); }

bool ReportFile::Open(const std::string& path) {
  Close();
  failed_ = false;
  error_ = 0;
  // No O_TRUNC here: whether the file may be emptied is known only once it is known to be a
  // regular file and not, say, a device reached through the path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

bool ReportFile::Drain() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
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
  if (fd_ < 0) return traits_type::eof();
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ReportFile::sync() { return fd_ >= 0 && Drain() ? 0 : -1; }

bool ReportFile::Close() {
  if (fd_ < 0) return !failed_;
  Drain();
  if (::close(fd_) != 0 && !failed_) {
    error_ = errno;
    failed_ = true;
  }
  fd_ = -1;
  setp(nullptr, nullptr);
  return !failed_;
}

}  // namespace vlx::posix
