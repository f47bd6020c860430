// A port library that knows one device path, given from outside (the command line's
// --port PATH, or a pseudo-terminal in tests), and presents it as port 1, the only one.
//
// CheckPort returns kPortBadIdentifier for an identifier that is not "vvvv-pppp", like the
// library that searches; otherwise it returns 0 and marks port 1 when the path exists (a
// path that does not exist marks nothing, so the search reports no unit). The identifier is
// not compared with anything: whoever names the path has chosen the device.
//
// Opening, handles, queue sizes, flush selectors and time limits are those of every POSIX
// port (serial_port_library.h, serial_device.h); a path that is no terminal fails the open
// with kPortNotTerminal, and every port number but 1 with kPortNoSuchPort.
#pragma once

#include <string>

#include "platform/posix/serial_port_library.h"

namespace vlx {

class ExplicitPortLibrary final : public posix::SerialPortLibrary {
 public:
  // The one port that this library presents.
  static constexpr std::int32_t kPort = 1;

  explicit ExplicitPortLibrary(std::string device_path);

  std::int32_t VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                         std::span<std::uint8_t, kPortTableSize> table) override;

 protected:
  std::string DevicePath(std::int32_t port) const override;

 private:
  std::string device_path_;
};

}  // namespace vlx
