// The seams that the engine works through, passed in by reference from the top.
#pragma once

#include <string>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"
#include "update/operator_messages.h"
#include "update/program_files.h"

namespace vlx {

struct UpdateServices {
  PortLibrary& ports;
  Clock& clock;
  OperatorMessages& messages;
  ProgramFiles& files;
  // Devices the operator named (a command line's --port): when there are any, they are the
  // only candidates and the port library's search by USB identifier is not made.
  std::vector<std::string> named_ports = {};
};

}  // namespace vlx
