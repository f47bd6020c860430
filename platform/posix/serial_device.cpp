#include "platform/posix/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/posix/fd_wait.h"
#include "platform/posix/line_speed.h"

namespace vlx::posix {
namespace {

constexpr tcflag_t Flags(unsigned long value) { return static_cast<tcflag_t>(value); }

// Raw 8N1, receiver on, modem lines ignored, no flow control, `speed` both ways; then reads
// the settings back, since tcsetattr reports success when only a part of them took.
bool ConfigureRaw(int fd, speed_t speed) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_iflag &= ~Flags(IXON | IXOFF | IXANY | INPCK | IGNPAR);
  settings.c_cflag &= ~Flags(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= Flags(CS8 | CLOCAL | CREAD);
  // The descriptor is non-blocking: with VMIN 1 a read without data reports EAGAIN, so a
  // read of 0 bytes can only mean that the device hung up.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;

  termios applied{};
  if (tcgetattr(fd, &applied) != 0) return false;
  return cfgetospeed(&applied) == speed && cfgetispeed(&applied) == speed &&
         (applied.c_cflag & Flags(CSIZE | PARENB | CSTOPB | CRTSCTS)) == Flags(CS8) &&
         (applied.c_iflag & Flags(IXON | IXOFF)) == 0 &&
         (applied.c_lflag & Flags(ICANON | ECHO | ISIG)) == 0;
}

bool DeviceVanished(int revents) { return (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

// What an open that failed with `error` means for the operator.
PortResult OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return PortResult::Failed(PortFailure::kNotFound, error);
    case EACCES:
    case EPERM:
    case EROFS: return PortResult::Failed(PortFailure::kNoPermission, error);
    case EBUSY:
    case EWOULDBLOCK: return PortResult::Failed(PortFailure::kBusy, error);
    default: return PortResult::Failed(PortFailure::kOther, error);
  }
}

PortResult Gone(int error) { return PortResult::Failed(PortFailure::kGone, error); }

}  // namespace

PortResult SerialDevice::Open(const std::string& path, std::int32_t line_speed,
                              std::unique_ptr<SerialDevice>& device) {
  device.reset();
  const std::optional<speed_t> speed = TermiosSpeed(line_speed);
  if (!speed) return PortResult::Failed(PortFailure::kBadSpeed, EINVAL);
  if (path.empty() || path.find('\0') != std::string::npos) {
    return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  }

  // Non-blocking, so that the open never waits for a carrier.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenFailure(errno);
  if (isatty(fd) == 0) {
    const int error = errno;
    close(fd);
    return PortResult::Failed(PortFailure::kNotSerialPort, error);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return OpenFailure(error);
  }
  // From here on the destructor gives up whatever was taken.
  std::unique_ptr<SerialDevice> opened(new SerialDevice(fd, line_speed));
  if (ioctl(fd, TIOCEXCL) != 0) return PortResult::Failed(PortFailure::kSetupFailed, errno);
  if (termios original{}; tcgetattr(fd, &original) == 0) opened->original_ = std::make_unique<termios>(original);
  if (!ConfigureRaw(fd, *speed)) return PortResult::Failed(PortFailure::kSetupFailed, errno);
  device = std::move(opened);
  return PortResult::Ok();
}

SerialDevice::~SerialDevice() {
  // Written bytes have gone out (Write drains), so nothing is cut by the change. A device that
  // has gone refuses, and there is nothing to put back then.
  if (original_) tcsetattr(fd_, TCSANOW, original_.get());
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  close(fd_);
}

PortResult SerialDevice::Flush(std::int32_t selector) {
  int queue = 0;
  switch (selector) {
    case 0: queue = TCIFLUSH; break;
    case 1: queue = TCOFLUSH; break;
    default: return PortResult::Failed(PortFailure::kOther, EINVAL);
  }
  if (tcflush(fd_, queue) != 0) return PortResult::Failed(PortFailure::kOther, errno);
  return PortResult::Ok();
}

PortResult SerialDevice::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return PortResult::Failed(PortFailure::kTooLarge, EFBIG);
  }
  std::size_t sent = 0;
  std::int64_t last_progress = MonotonicMs();
  while (sent < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      last_progress = MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Gone(EIO);
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Gone(errno);
    const std::int64_t left = last_progress + kWriteStallMs - MonotonicMs();
    if (left <= 0) return PortResult::Failed(PortFailure::kStalled, ETIMEDOUT);
    const int revents = PollOne(fd_, POLLOUT, left);
    if (revents < 0) return Gone(errno);
    if (DeviceVanished(revents)) return Gone(EIO);
  }
  if (const PortResult drained = Drain(bytes.size()); !drained.ok()) return drained;
  return PortResult::Ok(static_cast<std::int32_t>(bytes.size()));
}

PortResult SerialDevice::Drain(std::size_t written) {
  const std::int64_t deadline = MonotonicMs() + LineTimeMs(written, line_speed_) + kDrainMarginMs;
  for (;;) {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return Gone(errno);
    if (queued <= 0) return PortResult::Ok();
    const std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return PortResult::Failed(PortFailure::kStalled, ETIMEDOUT);
    // Asking for no event only sleeps, but still wakes at once on a hang-up or an error.
    const int revents = PollOne(fd_, 0, std::min(left, kDrainPollMs));
    if (revents < 0) return Gone(errno);
    if (DeviceVanished(revents)) return Gone(EIO);
  }
}

PortResult SerialDevice::Read(std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms) {
  const std::size_t wanted =
      std::min(buffer.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
  if (wanted == 0) return PortResult::Ok();
  const std::int64_t gather_ms = LineTimeMs(wanted, line_speed_) + kReadMarginMs;
  const std::int64_t start = MonotonicMs();
  // Until the first byte: the wait asked for. From the first byte on: the time the count
  // needs on the line, never less than was granted for the first byte.
  std::int64_t deadline = start + (first_byte_wait_ms < 0 ? gather_ms : first_byte_wait_ms);
  std::int64_t last_arrival = start;
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = read(fd_, buffer.data() + got, wanted - got);
    if (n > 0) {
      if (got == 0) deadline = std::max(deadline, MonotonicMs() + gather_ms);
      got += static_cast<std::size_t>(n);
      if (got == wanted) break;
      last_arrival = MonotonicMs();
      continue;
    }
    if (n == 0) return Gone(EIO);  // end of file: the device hung up
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Gone(errno);

    const std::int64_t until = got == 0 ? deadline : std::min(deadline, last_arrival + kInterByteGapMs);
    const std::int64_t left = until - MonotonicMs();
    if (left <= 0) break;
    const int revents = PollOne(fd_, POLLIN, left);
    if (revents < 0) return Gone(errno);
    if ((revents & (POLLERR | POLLNVAL)) != 0) return Gone(EIO);
    // A hang-up with bytes still waiting is seen by the next read, which then returns 0.
    if ((revents & POLLHUP) != 0 && (revents & POLLIN) == 0) return Gone(EIO);
  }
  return PortResult::Ok(static_cast<std::int32_t>(got));
}

}  // namespace vlx::posix
