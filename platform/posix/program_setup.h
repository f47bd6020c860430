// Start-up that the desktop program and the command-line updater share, so that both pick
// their resources (resources/resource_choice.h) and their port library the same way.
#pragma once

#include <memory>

#include "resources/resource_choice.h"
#include "link/port_library.h"

namespace vlx {

// The port library of this system: the search by USB identifier over the system's serial
// devices, which also opens a device the operator names (--port) as it is given.
std::unique_ptr<PortLibrary> MakePortLibrary();

}  // namespace vlx
