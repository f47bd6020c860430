// Waiting on one file descriptor with a bound, on the monotonic clock.
#pragma once

#include <cstdint>

namespace vlx::posix {

// Milliseconds on the monotonic clock since an arbitrary origin.
std::int64_t MonotonicMs();

// poll() for `events` on `fd` for at most `timeout_ms` (0 or less: look once), carrying on
// with the time that is left when a signal interrupts it. Returns the revents (0 when the
// time ran out), or -1 when poll itself fails.
int PollOne(int fd, short events, std::int64_t timeout_ms);

}  // namespace vlx::posix
