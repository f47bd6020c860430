#include "platform/posix/open_close_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vlx::posix {

bool OpenCloseWatch::Start(const std::string& path) {
  Stop();
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  if (inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void OpenCloseWatch::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::vector<OpenCloseWatch::Event> OpenCloseWatch::Take() {
  std::vector<Event> events;
  if (fd_ < 0) return events;
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = read(fd_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more for now
    std::size_t at = 0;
    while (at + sizeof(inotify_event) <= static_cast<std::size_t>(n)) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof(event));
      if ((event.mask & IN_OPEN) != 0) events.push_back(Event::kOpened);
      if ((event.mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) != 0) events.push_back(Event::kClosed);
      at += sizeof(inotify_event) + event.len;
    }
  }
  return events;
}

}  // namespace vlx::posix
