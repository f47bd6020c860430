// Start-up that the programs share on Windows, so that they pick their resources
// (resources/resource_choice.h) and their port library the same way. The Windows form of
// platform/posix/program_setup.h.
#pragma once

#include <memory>

#include "resources/resource_choice.h"
#include "link/port_library.h"

namespace vlx {

// The port library of this system: the search by USB identifier through SetupAPI, which also
// opens a COM port the operator names (--port COM5) as it is given.
std::unique_ptr<PortLibrary> MakePortLibrary();

}  // namespace vlx
