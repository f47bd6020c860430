#include "platform/posix/udev_unit_monitor.h"

#include <libudev.h>

#include <string>

#include "platform/posix/udev_unit_filter.h"
#include "build_settings.h"

namespace vlx::posix {
namespace {

std::string Text(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

// What udev says of `device`; its USB ancestor belongs to it and is released with it.
TtyEvent Describe(udev_device* device, TtyEvent::Action action) {
  TtyEvent event;
  event.action = action;
  event.devnode = Text(udev_device_get_devnode(device));
  if (action == TtyEvent::Action::kRemoved) return event;  // its ancestors may be gone already
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
      usb != nullptr) {
    event.usb_vendor = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    event.usb_product = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    event.usb_serial = Text(udev_device_get_sysattr_value(usb, "serial"));
  }
  return event;
}

}  // namespace

struct UdevUnitMonitor::Udev {
  explicit Udev(UsbId id) : filter(id) {}
  ~Udev() {
    if (monitor != nullptr) udev_monitor_unref(monitor);
    if (context != nullptr) udev_unref(context);
  }
  UdevUnitFilter filter;
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
};

UdevUnitMonitor::UdevUnitMonitor(UsbId id) : udev_(std::make_unique<Udev>(id)) {}
UdevUnitMonitor::~UdevUnitMonitor() = default;

bool UdevUnitMonitor::Start(UnitArrivals& arrivals) {
  Udev& u = *udev_;
  u.context = udev_new();
  if (u.context == nullptr) return false;
  u.monitor = udev_monitor_new_from_netlink(u.context, "udev");
  if (u.monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(u.monitor, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(u.monitor) < 0) {
    return false;
  }

  udev_enumerate* enumerate = udev_enumerate_new(u.context);
  if (enumerate == nullptr) return true;  // watching works; the listing does not
  if (udev_enumerate_add_match_subsystem(enumerate, "tty") >= 0 && udev_enumerate_scan_devices(enumerate) >= 0) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      // A device that vanishes between the listing and this look-up is simply not there.
      udev_device* device = udev_device_new_from_syspath(u.context, udev_list_entry_get_name(entry));
      if (device == nullptr) continue;
      u.filter.Feed(Describe(device, TtyEvent::Action::kPresent), arrivals);
      udev_device_unref(device);
    }
  }
  udev_enumerate_unref(enumerate);
  return true;
}

int UdevUnitMonitor::fd() const {
  return udev_->monitor != nullptr ? udev_monitor_get_fd(udev_->monitor) : -1;
}

void UdevUnitMonitor::Service(UnitArrivals& arrivals) {
  if (udev_->monitor == nullptr) return;
  // The monitor's socket does not block: udev_monitor_receive_device returns null once no
  // event is pending.
  while (udev_device* device = udev_monitor_receive_device(udev_->monitor)) {
    udev_->filter.Feed(Describe(device, TtyActionOf(udev_device_get_action(device))), arrivals);
    udev_device_unref(device);
  }
}

UsbId UnitUsbId() { return UsbId{settings::kUsbVendorId, settings::kUsbProductId}; }

}  // namespace vlx::posix
