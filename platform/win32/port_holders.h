// Which processes hold a device open. Windows does not tell which process holds a COM port
// (the handle tables of other processes are not open to a user program), so nobody is named:
// the operator is told only that the port is in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlx::win32 {

struct PortHolder {
  int pid = 0;
  std::string command;
};

// Always empty here: an empty list means "nobody this user can see", not "nobody".
inline std::vector<PortHolder> FindPortHolders(std::string_view /*device*/) { return {}; }

}  // namespace vlx::win32
