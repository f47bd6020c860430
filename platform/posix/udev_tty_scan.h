// Lists the tty devices of this machine with the USB identifiers of their USB ancestors,
// from the udev device database (sysfs). The only place that talks to libudev.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/posix/usb_port_map.h"

namespace vlx::posix {

// Appends one entry per device of subsystem "tty" to `devices`. Returns false when the
// device database cannot be read (`devices` may then hold a part of the list).
bool ScanTtyDevicesWithUdev(std::vector<TtyDevice>& devices);

// The tty device behind `device_path` ("/dev/ttyACM0", or a link to it) as the device
// database has it; nothing when the path names no tty device udev knows (a pseudo-terminal
// has no USB fields, a missing path no entry).
std::optional<TtyDevice> DescribeTtyWithUdev(std::string_view device_path);

}  // namespace vlx::posix
