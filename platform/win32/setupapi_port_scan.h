// The present devices of the Ports class as SetupAPI lists them: each one's hardware ids and
// the PortName of its device key.
#pragma once

#include <vector>

#include "platform/win32/usb_hardware_id.h"

namespace vlx::win32 {

// Replaces `ports` with the list. A device without hardware ids or without a PortName is
// listed with what it has. False when the list cannot be had (GetLastError() says why).
bool ListPortsWithSetupApi(std::vector<ListedPort>& ports);

}  // namespace vlx::win32
