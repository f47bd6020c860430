// Which device a path leads to, whatever its spelling: two names of one device (a repeated
// name, a symbolic link such as /dev/serial/by-id/...) give the same identity.
#pragma once

#include <optional>
#include <string>

namespace vlx::posix {

// "c:MAJOR:MINOR" for a character device (the device number), "f:DEV:INODE" for any other
// file; nothing when the path leads nowhere.
std::optional<std::string> DeviceIdentity(const std::string& path);

}  // namespace vlx::posix
