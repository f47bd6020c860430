// The serial port library seam: exactly the six operations the updater relies on, with their
// result contracts. Implementations: the POSIX one (platform/posix), the explicit-port one
// (platform/posix, one given device path) and the simulator's in-process port (sim/).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
  // table. Returns 0 on success; any other value is a failure code (the table is then not
  // looked at).
  virtual std::int32_t VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                 std::span<std::uint8_t, kPortTableSize> table) = 0;

  // Opens port `port` (1..256) with the given receive/transmit queue sizes and line speed
  // and stores its handle in `handle`. Returns 0 on success; a negative value on failure
  // (`handle` is then unspecified). Positive values are reserved for "opened with a
  // reservation": the discovery scan counts a port only on exactly 0.
  virtual std::int32_t VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                std::int32_t tx_queue, std::int32_t line_speed,
                                                PortHandle& handle) = 0;

  // Closes an open port. The result is not used by the updater.
  virtual std::int32_t VexaUsbSerialEx_CloseComm(PortHandle handle) = 0;

  // Flushes with selector kFlushReceive or kFlushTransmit. Nonzero: done; 0: failed.
  virtual std::int32_t VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) = 0;

  // Sends all of `bytes`. Returns the count sent; negative on failure.
  virtual std::int32_t VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                 std::span<const std::uint8_t> bytes) = 0;

  // Reads up to `buffer.size()` bytes. Returns the count placed in `buffer`; 0 or less when
  // none came. A read of 5 that returns a positive count holds a whole answer header, and a
  // single read of an answer's rest returns all of it (the implementation waits a bounded
  // time and gathers the count).
  virtual std::int32_t VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) = 0;
};

}  // namespace vlx
