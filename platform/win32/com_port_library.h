// The port library over Windows COM ports: SetupAPI finds the USB serial ports of an
// identifier (setupapi_port_scan.h), com_port.h drives them.
//
// CheckPort marks every present serial port whose hardware ids include
// "USB\VID_vvvv&PID_pppp" (usb_hardware_id.h); it fails with kBadIdentifier for a text that
// is not "vvvv-pppp", or kScanFailed when the device list cannot be read. Port numbers are
// COM numbers up to COM256 (port 5 is COM5, opened as "\\.\COM5"); a port found above
// COM256 is lent a free number of the table until the next search (NumberPorts), and
// DeviceName names its COM port. A device the operator names ("COM300", "com5", "COM5:",
// "\\.\COM5", or another path) opens through OpenDevice.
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

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
  // "COM5" for port 5; the COM port the last search lent a number to.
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
  mutable std::mutex mutex_;
  // Port number -> COM number of the ports above COM256 that the last search found.
  std::map<std::int32_t, std::int32_t> lent_numbers_;
};

}  // namespace vlx
