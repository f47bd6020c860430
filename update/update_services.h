// The seams that the engine works through, passed in by reference from the top.
#pragma once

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
};

}  // namespace vlx
