// The port library over Windows COM ports: SetupAPI finds the USB serial ports of an
// identifier (setupapi_port_scan.h), com_port.h drives them.
//
// Port numbers are COM numbers: port 5 is COM5, opened as "\\.\COM5". CheckPort marks the
// COM number of every present port of the Ports class whose hardware ids include
// "USB\VID_vvvv&PID_pppp" (usb_hardware_id.h); it fails with kBadIdentifier for a text that
// is not "vvvv-pppp", or kScanFailed when the device list cannot be read. A device the
// operator names ("COM5", or a path) opens through OpenDevice.
//
// A port is open once at a time through the library: a second open of the same device (its
// path compared without case) fails with kBusy and ERROR_ACCESS_DENIED, as the system's own
// refusal does on Windows, also where the system does not refuse (Wine).
//
// Handles come from a HandleTable (link/handle_table.h): from 1 upwards, not reused while the
// library lives. Any thread may use the library; the table's lock is never held during I/O. A handle that names no open port gives
// kUnknownHandle. The queue sizes are handed to SetupComm as the driver's buffer sizes (a
// driver may keep its own); open never reports a reservation. Every failure carries
// GetLastError().
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "link/handle_table.h"
#include "link/port_library.h"
#include "platform/win32/com_port.h"
#include "platform/win32/usb_hardware_id.h"

namespace vlx {

class ComPortLibrary final : public PortLibrary {
 public:
  // Lists the ports of the Ports class; false when it cannot (the system error is then in
  // GetLastError()).
  using PortScanner = std::function<bool(std::vector<win32::ListedPort>&)>;

  // The real machine: SetupAPI for the search.
  ComPortLibrary();
  // For tests: another port list.
  explicit ComPortLibrary(PortScanner scanner);

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  // "COM5" for port 5.
  std::string DeviceName(std::int32_t port) const override;
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override;
  // A read or write that another thread still runs on the same handle finishes first; the
  // port closes after it.
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override;

 private:
  bool IsOpen(std::string_view path) const;

  PortScanner scanner_;
  HandleTable<win32::ComPort> open_;
};

}  // namespace vlx
