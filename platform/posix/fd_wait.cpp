#include "platform/posix/fd_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace vlx::posix {

std::int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int PollOne(int fd, short events, std::int64_t timeout_ms) {
  const std::int64_t until = MonotonicMs() + std::max<std::int64_t>(timeout_ms, 0);
  for (;;) {
    pollfd entry{fd, events, 0};
    const std::int64_t left = std::clamp<std::int64_t>(until - MonotonicMs(), 0, INT_MAX);
    const int r = poll(&entry, 1, static_cast<int>(left));
    if (r > 0) return entry.revents;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace vlx::posix
