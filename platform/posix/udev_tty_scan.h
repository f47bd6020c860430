// Lists the tty devices of this machine with the USB identifiers of their USB ancestors,
// from the udev device database (sysfs). The only place that talks to libudev.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/usb_port_map.h"

namespace vlx::posix {

// Appends one entry per device of subsystem "tty" to `devices`. Returns false when the
// device database cannot be read (`devices` may then hold a part of the list).
bool ScanTtyDevicesWithUdev(std::vector<TtyDevice>& devices);

// What the device database says of the USB device behind a tty device.
struct TtyUsbDetails {
  std::string serial;  // the USB device's serial number attribute; empty when it has none
  std::string path;    // the USB device's place on the bus ("1-1.2"); empty without one
};

// For the tty device behind `device_path` ("/dev/ttyACM0", or a link to it); nothing when the
// path names no tty device udev knows (a missing path), empty fields for one without a USB
// device (a pseudo-terminal).
std::optional<TtyUsbDetails> DescribeTtyWithUdev(std::string_view device_path);

}  // namespace vlx::posix
