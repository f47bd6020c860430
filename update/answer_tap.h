// A port library that passes every call through and keeps the bytes read since the last
// write: the whole answer to the last request, as it came off the line. The sequence uses it
// to see the RF module's own status inside an accepted pass-through answer, which the
// exchange passes over (it hands on only the inner data).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_library.h"

namespace vlx {

class AnswerTap final : public PortLibrary {
 public:
  explicit AnswerTap(PortLibrary& ports) : ports_(ports) {}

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

  // The status byte of the inner frame of the last answer, when a pass-through answer with
  // at least an inner header came; read from the answer as it arrived.
  std::optional<std::uint8_t> InnerStatus() const;

 private:
  void Keep(std::span<const std::uint8_t> buffer, const PortResult& read);

  PortLibrary& ports_;
  std::vector<std::uint8_t> answer_;
};

}  // namespace vlx
