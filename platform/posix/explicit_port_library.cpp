#include "platform/posix/explicit_port_library.h"

#include <sys/stat.h>

#include "platform/posix/port_results.h"
#include "platform/posix/usb_port_map.h"

namespace vlx {

ExplicitPortLibrary::ExplicitPortLibrary(std::string device_path) : device_path_(std::move(device_path)) {}

std::int32_t ExplicitPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                            std::span<std::uint8_t, kPortTableSize> table) {
  if (!posix::ParseUsbIdentifier(usb_id)) return posix::kPortBadIdentifier;
  struct stat info {};
  if (!device_path_.empty() && device_path_.find('\0') == std::string::npos &&
      stat(device_path_.c_str(), &info) == 0) {
    table[kPort - 1] = 1;
  }
  return 0;
}

std::string ExplicitPortLibrary::DevicePath(std::int32_t port) const {
  return port == kPort ? device_path_ : std::string();
}

}  // namespace vlx
