// Lists the tty devices of this machine with the USB identifiers of their USB ancestors,
// from the udev device database (sysfs). The only place that talks to libudev.
#pragma once

#include <vector>

#include "platform/posix/usb_port_map.h"

namespace vlx::posix {

// Appends one entry per device of subsystem "tty" to `devices`. Returns false when the
// device database cannot be read (`devices` may then hold a part of the list).
bool ScanTtyDevicesWithUdev(std::vector<TtyDevice>& devices);

}  // namespace vlx::posix
