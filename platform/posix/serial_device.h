// One open serial device: a tty opened for exclusive use in raw 8N1 at a given line speed.
// Both POSIX port libraries open their ports through it.
//
// Exclusive use: the open takes a non-blocking flock(LOCK_EX) on the device, which every
// other open (another program, or another open of this one) fails, root included, and sets
// TIOCEXCL so that other users' opens are refused by the kernel. The destructor gives both
// up again (TIOCNXCL, unlock, close), so the next open of the same port succeeds, also for a
// user who is not root.
//
// The line settings the device had before the open are put back when it closes: an open
// that only looks (a --list test-open, a terminal named by mistake) leaves it as it was.
//
// Line settings: raw (no echo, no line editing, no signals, no character translation),
// 8 data bits, no parity, one stop bit, CLOCAL | CREAD, no flow control of either kind
// (neither CRTSCTS nor IXON / IXOFF), the same input and output speed.
//
// Times (the descriptor stays non-blocking; every wait is a poll with a bound):
// - A read waits for its first byte as long as it is told, by default the line time of the
//   count it asks for plus kReadMarginMs. Once bytes have come it gathers until it has its
//   count, at most that line time and margin after the first byte, and ends early after
//   kInterByteGapMs without a new byte. So a plain read of a 5-byte header returns after
//   about 200 ms when nothing comes, and a read of the 65537 bytes an answer's rest can hold
//   waits up to about 34.3 s at 19200 baud.
// - A write fails when the device takes no byte for kWriteStallMs, and then waits until the
//   output queue has gone out, at most the line time of what it wrote plus kDrainMarginMs
//   (tcdrain would wait without a limit on a device that stopped taking data).
// - A device that disappears (end of file, EIO, ENXIO, hang-up, poll error) fails the
//   read or write at once.
//
// One thread at a time uses a device; the object itself holds no state that a read or write
// changes, so two threads using the same device cannot corrupt it either.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <termios.h>

#include "link/port_result.h"

namespace vlx::posix {

inline constexpr std::int64_t kReadMarginMs = 200;
inline constexpr std::int64_t kInterByteGapMs = 500;
inline constexpr std::int64_t kWriteStallMs = 2000;
inline constexpr std::int64_t kDrainMarginMs = 1000;
inline constexpr std::int64_t kDrainPollMs = 2;

class SerialDevice {
 public:
  // Opens `path` and sets it up as described above. On success `device` holds it; a failure
  // says why with errno (busy: kBusy; unknown speed: kBadSpeed, checked before the path is
  // touched; a file that is no terminal: kNotSerialPort; missing: kNotFound; not allowed:
  // kNoPermission).
  static PortResult Open(const std::string& path, std::int32_t line_speed,
                         std::unique_ptr<SerialDevice>& device);

  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Selector 0 discards received bytes not read yet (TCIFLUSH); selector 1 drops bytes
  // written but not sent yet (TCOFLUSH). Fails for another selector or when the device
  // refuses.
  PortResult Flush(std::int32_t selector);

  // Sends all of `bytes` and waits until they have gone out. The value is the count; a
  // failure is kStalled, kGone (with errno) or kTooLarge (more than an int32 can count).
  PortResult Write(std::span<const std::uint8_t> bytes);

  // Gathers up to `buffer.size()` bytes within the limits above, waiting for the first one
  // up to `first_byte_wait_ms` (negative: the default for the count). The value is the count
  // (0 when nothing came); kGone when the device has disappeared.
  PortResult Read(std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms = -1);

 private:
  SerialDevice(int fd, std::int32_t line_speed) : fd_(fd), line_speed_(line_speed) {}
  PortResult Drain(std::size_t written);

  const int fd_;
  const std::int32_t line_speed_;
  // The settings found at the open, put back at the close; none when they could not be read.
  std::unique_ptr<termios> original_;
};

}  // namespace vlx::posix
