// The port library over the system's serial devices: libudev finds the USB serial ports of
// an identifier, termios drives them (see serial_port_library.h for handles, queue sizes and
// flush selectors, serial_device.h for exclusive use, line settings and time limits).
//
// CheckPort marks the ports of every tty device whose USB device ancestor has the
// identifier's idVendor and idProduct; ports are numbered by device name as usb_port_map.h
// lays down (1..128 = ttyACM0..127, 129..256 = ttyUSB0..127), so the number found stays
// valid for the opens that follow. CheckPort fails with kBadIdentifier for a text that is
// not "vvvv-pppp" (hex digits of either case), or kScanFailed when the device database
// cannot be read. A device path given by the operator opens through OpenDevice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/serial_port_library.h"
#include "platform/posix/usb_port_map.h"

namespace vlx {

class PosixPortLibrary final : public posix::SerialPortLibrary {
 public:
  // Lists the tty devices; false when it cannot.
  using DeviceScanner = std::function<bool(std::vector<posix::TtyDevice>&)>;

  // The real machine: udev for the search, device nodes under /dev.
  PosixPortLibrary();
  // For tests: another device list, and the folder that holds the nodes named by
  // usb_port_map.h (links to pseudo-terminals, for instance).
  PosixPortLibrary(DeviceScanner scanner, std::string device_folder);

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  std::string DeviceName(std::int32_t port) const override;

 private:
  DeviceScanner scanner_;
  std::string device_folder_;
};

}  // namespace vlx
