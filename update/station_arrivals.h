// How the production station learns of units: a unit's serial device appears (with the USB
// serial number of its adapter) or goes. A monitor of the system, a test's fake source or
// anything else delivers these events; the station never looks for units itself.
#pragma once

#include <string>

namespace vlx {

class UnitArrivals {
 public:
  virtual ~UnitArrivals() = default;
  // A unit's port is there: `device` is what is opened ("/dev/ttyACM0"); `usb_serial` may be
  // empty when the adapter has none. An appearance of a device already known refreshes it.
  virtual void Appeared(const std::string& device, const std::string& usb_serial) = 0;
  // The port is gone (the unit was unplugged). A device not known is ignored.
  virtual void Gone(const std::string& device) = 0;
};

}  // namespace vlx
