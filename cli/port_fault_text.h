// Port failures in words for the operator and for the JSON report: what was done, to which
// device, what went wrong, and the system's own error beside it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "link/port_result.h"
#include "update/operator_messages.h"

namespace vlx::cli {

// "permission denied (errno 13: Permission denied)"; just the words without a system error.
// English, for the trace file, which reads the same whatever the operator's language.
std::string PortResultText(const PortResult& result);

// The same for a person: the reason from the string table of `messages` (strings 1414-1427),
// the system's own error beside it as the system gives it.
std::string PortResultMessage(const PortResult& result, const OperatorMessages& messages);

// "/dev/ttyACM0: open failed: permission denied (errno 13: Permission denied)" for a person,
// from the string table (string 1408 with the operation's 1409-1413); the device part is left
// out when it is not known.
std::string PortFaultMessage(const PortFault& fault, const OperatorMessages& messages);

// {"operation", "device", "reason", "errno", "system_message"}; device, errno and
// system_message are null when unknown. Its words are data and stay English.
nlohmann::json PortFaultJson(const PortFault& fault);

}  // namespace vlx::cli
