/*
 * Reads the udev device database through libudev, either to list every tty device or to describe
 * the one behind a path. Each libudev handle is held by a unique_ptr with UdevUnref, so every
 * early return releases it. The context is declared first and so is released last, after the
 * objects made from it. Both functions walk from a tty device to its USB device ancestor and copy
 * that ancestor's attributes as text.
 */
#include "platform/posix/udev_tty_scan.h"

#include <libudev.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace vlx::posix {
namespace {

// One deleter for the three libudev handle types; overload resolution picks the matching unref
// call.
struct UdevUnref {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

// libudev gives null for a missing name or attribute; this becomes an empty string, which the
// callers read as "none".
std::string Text(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

// The USB device ancestor of `device`; it belongs to `device` and is released with it.
udev_device* UsbAncestor(udev_device* device) {
  // The devtype "usb_device" skips the USB interface that lies between the tty and the device
  // carrying idVendor, idProduct and serial.
  return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

}  // namespace

bool ScanTtyDevicesWithUdev(std::vector<TtyDevice>& devices) {
  const std::unique_ptr<udev, UdevUnref> context(udev_new());
  if (!context) return false;
  const std::unique_ptr<udev_enumerate, UdevUnref> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate) return false;
  // Every failure return comes before the first append, so on false `devices` holds exactly what
  // it held on entry.
  if (udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0) return false;
  if (udev_enumerate_scan_devices(enumerate.get()) < 0) return false;

  udev_list_entry* entry = nullptr;
  // Entry names are syspaths, which is what udev_device_new_from_syspath takes.
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    // A device that vanishes between the listing and this look-up is simply not there.
    const std::unique_ptr<udev_device, UdevUnref> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    TtyDevice found;
    found.kernel_name = Text(udev_device_get_sysname(device.get()));
    // A tty device without a USB ancestor (ttyS0) keeps empty vendor and product fields, so no
    // identifier can match it.
    if (udev_device* usb = UsbAncestor(device.get()); usb != nullptr) {
      found.usb_vendor = Text(udev_device_get_sysattr_value(usb, "idVendor"));
      found.usb_product = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    }
    // Appends and never clears, so entries the caller already had stay in front.
    devices.push_back(std::move(found));
  }
  return true;
}

std::optional<TtyUsbDetails> DescribeTtyWithUdev(std::string_view device_path) {
  std::error_code error;
  // canonical resolves links such as a by-id name down to the node itself, so its file name
  // ("ttyACM0") is the sysname udev knows the tty by. A path that does not exist fails here.
  const std::filesystem::path node = std::filesystem::canonical(std::filesystem::path(device_path), error);
  if (error) return std::nullopt;
  const std::unique_ptr<udev, UdevUnref> context(udev_new());
  if (!context) return std::nullopt;
  const std::unique_ptr<udev_device, UdevUnref> device(
      udev_device_new_from_subsystem_sysname(context.get(), "tty", node.filename().c_str()));
  if (!device) return std::nullopt;
  TtyUsbDetails details;
  if (udev_device* usb = UsbAncestor(device.get()); usb != nullptr) {
    details.serial = Text(udev_device_get_sysattr_value(usb, "serial"));
    details.path = Text(udev_device_get_sysname(usb));
  }
  // Without a USB ancestor this is a value with both fields empty, not nothing.
  return details;
}

}  // namespace vlx::posix
