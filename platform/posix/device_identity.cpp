#include "platform/posix/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vlx::posix {

std::optional<std::string> DeviceIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISCHR(info.st_mode)) {
    return "c:" + std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
  }
  return "f:" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace vlx::posix
