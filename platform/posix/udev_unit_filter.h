// Which of udev's tty events are the unit's, turned into the station's arrival events. Pure
// logic without any OS call: the monitor feeds it what udev says of each device.
//
// A device counts when its USB ancestor carries the build's identifier. On removal the
// ancestor's attributes are gone already, so a removal is reported for the devices this filter
// announced, known by their node.
#pragma once

#include <set>
#include <string>

#include "platform/posix/usb_port_map.h"
#include "update/station_arrivals.h"

namespace vlx::posix {

// What udev says of one tty device in a listing or an event.
struct TtyEvent {
  enum class Action { kPresent, kAdded, kRemoved, kOther };
  Action action = Action::kOther;
  std::string devnode;      // "/dev/ttyACM0"; empty for a device without a node
  std::string usb_vendor;   // the USB ancestor's idVendor; empty without one
  std::string usb_product;
  std::string usb_serial;   // the USB ancestor's serial; may be empty
};

// "add", "remove"; anything else ("change", "bind"...) is kOther and ignored.
TtyEvent::Action TtyActionOf(const char* udev_action);

class UdevUnitFilter {
 public:
  explicit UdevUnitFilter(UsbId id) : id_(id) {}
  // Reports `event` to `arrivals` when it is a unit's.
  void Feed(const TtyEvent& event, UnitArrivals& arrivals);

 private:
  UsbId id_;
  std::set<std::string> announced_;
};

}  // namespace vlx::posix
