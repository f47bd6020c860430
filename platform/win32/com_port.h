// One open COM port: opened for exclusive use at 19200 baud 8N1 (or another line speed), read
// and written within bounded times. The Windows form of platform/posix/serial_device.h, with
// the same read behaviour, so that the engine sees no difference:
//
// - A read waits for its first byte as long as it is told, by default the line time of the
//   count it asks for plus kReadMarginMs. Once bytes have come it gathers until it has its
//   count, at most that line time and margin after the first byte, and ends early after
//   kInterByteGapMs without a new byte. COMMTIMEOUTS carry this in two reads: the first byte
//   with a total constant of the wait (or, when the read may not wait, only a byte that is
//   there already: interval MAXDWORD, totals 0), the rest with the gap as the interval
//   timeout and the line time and margin as the total constant. The "return at once on the
//   first byte" setting (MAXDWORD in both interval and total multiplier) is not used: it
//   behaves differently under Wine than on Windows.
// - A write fails with kStalled when the port has not taken all bytes within kWriteStallMs
//   plus the line time of the count, and with kGone when the device has gone (unplugged).
// - Exclusive use is the system's: the port is opened with no share mode, and a second open,
//   of any process, fails with ERROR_ACCESS_DENIED (kBusy). (Wine does not hold COM ports to
//   the share mode; com_port_library.h keeps a second open through the same library out.)
// - The modem lines (DTR raised, RTS raised) are set where the device has them; a device
//   without them (a pseudo-terminal behind Wine, some USB bridges) refuses, and that is not
//   a failure of the open.
// Every failure carries GetLastError().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "link/port_result.h"

namespace vlx::win32 {

inline constexpr std::int64_t kReadMarginMs = 200;
inline constexpr std::int64_t kInterByteGapMs = 500;
inline constexpr std::int64_t kWriteStallMs = 2000;

class ComPort {
 public:
  // Opens `path` ("\\.\COM5") and sets the line up. Failures: kNotFound (no such port),
  // kBusy (held by another open), kNoPermission, kBadSpeed (a line speed the driver refuses
  // or that is not positive, checked before the port is touched), kNotSerialPort (a device
  // without communication state), kSetupFailed (line settings or timeouts refused).
  static PortResult Open(const std::string& path, std::int32_t line_speed, std::unique_ptr<ComPort>& port);

  ~ComPort();
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  // Asks the driver for receive and transmit buffers of these sizes (SetupComm); a driver
  // that keeps its own sizes refuses, and that is no failure.
  void SetQueueSizes(std::int32_t rx_queue, std::int32_t tx_queue);

  // Selector 0 discards received bytes not read yet (PurgeComm PURGE_RXCLEAR | PURGE_RXABORT);
  // selector 1 drops bytes written but not sent yet (PURGE_TXCLEAR | PURGE_TXABORT). Another
  // selector fails with kOther.
  PortResult Flush(std::int32_t selector);

  // Sends all of `bytes`. The value is the count; failures kStalled, kGone, kTooLarge.
  PortResult Write(std::span<const std::uint8_t> bytes);

  // Gathers up to `buffer.size()` bytes as described above, waiting for the first one up to
  // `first_byte_wait_ms` (negative: the default for the count). The value is the count, 0
  // when nothing came; kGone when the device has gone.
  PortResult Read(std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms = -1);

  // The path it was opened with.
  const std::string& path() const { return path_; }

 private:
  ComPort(void* handle, std::int32_t line_speed, std::string path)
      : handle_(handle), line_speed_(line_speed), path_(std::move(path)) {}
  // One ReadFile under the given timeouts; `got` is the count it placed.
  PortResult ReadOnce(std::span<std::uint8_t> buffer, std::uint32_t interval_ms, std::uint32_t total_ms,
                      std::size_t& got);

  void* const handle_;
  const std::int32_t line_speed_;
  const std::string path_;
};

// What a failed write (system error `error`; ERROR_TIMEOUT for a short write) means:
// kGone when the port no longer answers a status query (the device has gone, whatever the
// write said), else kStalled for a timeout or an aborted write and kGone for any other error.
PortFailure WriteFailureOf(std::uint32_t error, bool port_answers);

// The line time of `count` bytes at `line_speed`, in whole milliseconds rounded up.
std::int64_t LineTimeMs(std::size_t count, std::int32_t line_speed);

}  // namespace vlx::win32
