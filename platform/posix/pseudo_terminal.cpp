#include "platform/posix/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/posix/fd_wait.h"

namespace vlx {
namespace {

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_cflag |= static_cast<tcflag_t>(CLOCAL | CREAD);
  return cfsetispeed(&settings, B19200) == 0 && cfsetospeed(&settings, B19200) == 0 &&
         tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open(SlaveSettings settings) {
  Close();
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  std::array<char, 128> name{};
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name.data(), name.size()) != 0 ||
      fcntl(master, F_SETFL, O_NONBLOCK) != 0) {
    close(master);
    return false;
  }
  // Opened once and closed, so the master reports "no peer" until someone opens it.
  const int slave = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool ready = slave >= 0 && (settings == SlaveSettings::kAsCreated || MakeRaw(slave));
  if (slave >= 0) close(slave);
  if (!ready) {
    close(master);
    return false;
  }
  master_ = master;
  slave_path_ = name.data();
  return true;
}

bool PseudoTerminal::PeerOpen() const {
  if (master_ < 0) return false;
  const int revents = posix::PollOne(master_, 0, 0);
  return revents >= 0 && (revents & POLLHUP) == 0;
}

int PseudoTerminal::WaitReadable(int timeout_ms) {
  if (master_ < 0) return kError;
  const int revents = posix::PollOne(master_, POLLIN, timeout_ms);
  if (revents < 0 || (revents & (POLLERR | POLLNVAL)) != 0) return kError;
  if ((revents & POLLHUP) != 0) {
    // After a hang-up the master also reports POLLIN; only bytes left behind count.
    int waiting = 0;
    return ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0 ? 1 : kNoPeer;
  }
  return (revents & POLLIN) != 0 ? 1 : 0;
}

int PseudoTerminal::Read(std::span<std::uint8_t> buffer, int timeout_ms) {
  const int ready = WaitReadable(timeout_ms);
  if (ready <= 0 || buffer.empty()) return ready < 0 ? ready : 0;
  for (;;) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) return static_cast<int>(n);
    if (n == 0 || errno == EIO) return kNoPeer;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) return kError;
  }
}

bool PseudoTerminal::Write(std::span<const std::uint8_t> bytes) {
  if (!PeerOpen()) return false;
  std::size_t sent = 0;
  std::int64_t last_progress = posix::MonotonicMs();
  while (sent < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      last_progress = posix::MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    const std::int64_t left = last_progress + kWriteStallMs - posix::MonotonicMs();
    if (left <= 0) return false;
    const int revents = posix::PollOne(master_, POLLOUT, left);
    if (revents < 0 || (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  }
  return true;
}

void PseudoTerminal::Close() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  slave_path_.clear();
}

}  // namespace vlx
