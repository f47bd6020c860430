// A port library in front of another that writes down every frame that goes out and every
// byte that comes back, with the time since the trace began and the bytes in hex, and the
// opens, closes and failures around them, each failure with the system's own error. Reads
// that bring nothing are left out. Everything else is passed through unchanged.
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <string>

#include "link/clock.h"
#include "link/port_library.h"

namespace vlx::cli {

class TracingPortLibrary final : public PortLibrary {
 public:
  // Bytes per line of hex; longer frames continue on indented lines.
  static constexpr std::size_t kBytesPerLine = 32;

  // `inner`, `log` and `clock` must outlive the object.
  TracingPortLibrary(PortLibrary& inner, std::ostream& log, Clock& clock);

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

  // "01 EF 00": the bytes in upper-case hex, one space apart, wrapped after kBytesPerLine
  // bytes onto lines that start with `continuation`.
  static std::string Hex(std::span<const std::uint8_t> bytes, const std::string& continuation);

 private:
  void Line(const std::string& what);
  void Bytes(const char* direction, std::span<const std::uint8_t> bytes);
  void Opened(const std::string& what, std::int32_t line_speed, const PortResult& result, PortHandle handle);
  PortResult Received(std::span<std::uint8_t> buffer, const PortResult& result);

  PortLibrary& inner_;
  std::ostream& log_;
  Clock& clock_;
  std::int64_t start_ms_;
  std::mutex mutex_;
};

}  // namespace vlx::cli
