// Which processes hold a device open, as far as /proc lets this user see: for a port that
// refuses the open because it is in use, the operator is told by whom.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlx::posix {

struct PortHolder {
  int pid = 0;
  std::string command;  // the process's command name (/proc/PID/comm), without the line feed
};

// The processes with a descriptor open on the character device `device`, lowest pid first.
// Processes of other users are invisible without privileges and simply not listed; an empty
// list means "nobody this user can see", not "nobody". The calling process is included.
std::vector<PortHolder> FindPortHolders(std::string_view device);

}  // namespace vlx::posix
