// Port failures in words for the operator and for the JSON report: what was done, to which
// device, what went wrong, and the system's own error beside it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "link/port_result.h"

namespace vlx::cli {

// "permission denied (errno 13: Permission denied)"; just the words without a system error.
std::string PortResultText(const PortResult& result);

// "/dev/ttyACM0: open failed: permission denied (errno 13: Permission denied)"; the device
// part is left out when it is not known.
std::string PortFaultText(const PortFault& fault);

// {"operation", "device", "reason", "errno", "system_message"}; device, errno and
// system_message are null when unknown.
nlohmann::json PortFaultJson(const PortFault& fault);

}  // namespace vlx::cli
