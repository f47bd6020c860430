#include "platform/posix/posix_port_library.h"

#include <cerrno>

#include "platform/posix/udev_tty_scan.h"

namespace vlx {

PosixPortLibrary::PosixPortLibrary() : PosixPortLibrary(posix::ScanTtyDevicesWithUdev, "/dev") {}

PosixPortLibrary::PosixPortLibrary(DeviceScanner scanner, std::string device_folder)
    : scanner_(std::move(scanner)), device_folder_(std::move(device_folder)) {}

PortResult PosixPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                       std::span<std::uint8_t, kPortTableSize> table) {
  const std::optional<posix::UsbId> id = posix::ParseUsbIdentifier(usb_id);
  if (!id) return PortResult::Failed(PortFailure::kBadIdentifier, EINVAL);
  std::vector<posix::TtyDevice> devices;
  if (!scanner_ || !scanner_(devices)) return PortResult::Failed(PortFailure::kScanFailed, errno);
  posix::MarkMatchingPorts(devices, *id, table);
  return PortResult::Ok();
}

std::string PosixPortLibrary::DeviceName(std::int32_t port) const {
  const std::string node = posix::NodeNameForPort(port);
  return node.empty() ? std::string() : device_folder_ + "/" + node;
}

}  // namespace vlx
