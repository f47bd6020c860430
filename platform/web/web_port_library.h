// The port library over the page's serial port: Web Serial in a browser (the port the user
// granted, filtered on the unit's USB vendor and product id), or a WebSocket that carries the
// port's bytes in tests. The JavaScript side (port_imports.js, and the transport it is given)
// does the input and output; the rules of the reads are kept here, the same as the POSIX
// library's: a read waits for its first byte as long as it is told (by default the line time
// of its count plus kReadMarginMs), then gathers until it has its count, at most that line
// time and margin after the first byte, and ends early after kInterByteGapMs without a new
// byte.
//
// There is one port, number 1, present once the page holds a port. A port that is lost
// (unplugged, the socket closed) fails the call at once with kGone, never hangs: the
// transport rejects the waiting call. Every call awaits JavaScript through Asyncify, so calls
// are made one at a time by construction (the engine is suspended while one is out).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/port_library.h"

namespace vlx::web {

inline constexpr std::int64_t kReadMarginMs = 200;
inline constexpr std::int64_t kInterByteGapMs = 500;
// The one port's number in the search's table.
inline constexpr std::int32_t kPagePortNumber = 1;
inline constexpr PortHandle kPageHandle = 1;

// Milliseconds that `count` characters need at `bits_per_second` (8N1), rounded up; 0 for a
// speed of 0 or less.
std::int64_t LineTimeMs(std::size_t count, std::int32_t bits_per_second);

class WebPortLibrary final : public PortLibrary {
 public:
  // `usb_id` is the unit's "vvvv-pppp": the search marks the page's port only for it, as the
  // transport was chosen by that id.
  explicit WebPortLibrary(std::u16string usb_id) : usb_id_(std::move(usb_id)) {}

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  std::string DeviceName(std::int32_t port) const override;
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override;
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override;

 private:
  PortResult Read(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms);

  std::u16string usb_id_;
  bool open_ = false;
  std::int32_t line_speed_ = 0;
};

}  // namespace vlx::web
