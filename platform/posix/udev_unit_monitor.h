// Watches the system for the unit's serial devices being plugged in and unplugged, over
// libudev's monitor of the tty subsystem, and reports them as the station's arrival events.
// It never blocks: the caller services its descriptor when it is readable (the window with a
// socket notifier), and Service reads only what is pending.
#pragma once

#include <memory>

#include "platform/posix/usb_port_map.h"
#include "update/station_arrivals.h"

namespace vlx::posix {

class UdevUnitMonitor {
 public:
  explicit UdevUnitMonitor(UsbId id);
  ~UdevUnitMonitor();
  UdevUnitMonitor(const UdevUnitMonitor&) = delete;
  UdevUnitMonitor& operator=(const UdevUnitMonitor&) = delete;

  // Starts listening, then reports every unit already plugged in as appeared (listening first,
  // so that a unit plugged in meanwhile is not missed). False when udev cannot be used here;
  // units are then neither listed nor watched.
  bool Start(UnitArrivals& arrivals);
  // The descriptor that becomes readable when events are pending; -1 before Start.
  int fd() const;
  // Reports every pending event of the unit's devices; returns at once when there is none.
  void Service(UnitArrivals& arrivals);

 private:
  struct Udev;
  std::unique_ptr<Udev> udev_;
};

// The build's USB identifier (vendor and product id), as the port search uses it.
UsbId UnitUsbId();

}  // namespace vlx::posix
