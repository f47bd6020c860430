// The serial port library seam: the six operations the updater relies on, with their result
// contracts, plus what the updater adds to them: ports named by a device (a path the operator
// gives), a device name for every port number, and a read that waits up to a given time for
// its first byte. Every result is a PortResult, which keeps the system's error beside the
// failure. Implementations: the POSIX one (platform/posix) and the simulator's in-process
// port (sim/).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/port_result.h"

namespace vlx {

// Opaque value that names an open port.
using PortHandle = std::uint32_t;

// Port numbers run from 1 to kPortTableSize; entry i of the port table stands for port i + 1.
inline constexpr int kPortTableSize = 256;
// The queue sizes and line speed that every open of the updater passes.
inline constexpr std::int32_t kQueueSize = 5120;
inline constexpr std::int32_t kLineSpeed = 19200;
// Flush selectors, always used in this order: 0 discards unread input, 1 drops output that
// has not gone out yet (see the implementations for what each one does on their device).
inline constexpr std::int32_t kFlushReceive = 0;
inline constexpr std::int32_t kFlushTransmit = 1;

class PortLibrary {
 public:
  virtual ~PortLibrary() = default;

  // Marks the ports that carry the USB identifier `usb_id` ("vvvv-pppp", lower-case hex):
  // entry i of `table` becomes nonzero when port i + 1 is to be tried. The caller zeroes the
  // table. A failure means the search could not be made (the table is then not looked at).
  virtual PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                               std::span<std::uint8_t, kPortTableSize> table) = 0;

  // The device that port number `port` stands for ("/dev/ttyACM0"), for reports; empty
  // when the number names none.
  virtual std::string DeviceName(std::int32_t port) const = 0;

  // Opens port `port` (1..256) with the given receive/transmit queue sizes and line speed
  // and stores its handle in `handle`. Success with value 0: opened; success with a positive
  // value: opened with a reservation (the discovery scan counts a port only on a plain open).
  // `handle` is unspecified after a failure.
  virtual PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                              std::int32_t tx_queue, std::int32_t line_speed,
                                              PortHandle& handle) = 0;

  // As VexaUsbSerialEx_OpenComm, for a port named by its device (a path given by the
  // operator) instead of a number of the search's table.
  virtual PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                std::int32_t line_speed, PortHandle& handle) = 0;

  // Closes an open port. The result is not used by the updater.
  virtual PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) = 0;

  // Flushes with selector kFlushReceive or kFlushTransmit.
  virtual PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) = 0;

  // Sends all of `bytes`; the value is the count sent.
  virtual PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) = 0;

  // Reads up to `buffer.size()` bytes, waiting a bounded time that fits the count (the line
  // time of the count plus a margin); the value is the count placed in `buffer`, 0 when none
  // came. A read of 5 that returns a positive count holds a whole answer header, and a single
  // read of an answer's rest returns all of it.
  virtual PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) = 0;

  // As VexaUsbSerialEx_ReadComm, but waits for the first byte up to `wait_ms` milliseconds
  // (0 or less: only what is there already) and returns as soon as the first bytes are in,
  // gathered as that read gathers them. The value 0 means nothing came within `wait_ms`.
  virtual PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                    std::int64_t wait_ms) = 0;
};

}  // namespace vlx
