#include "cli/port_fault_text.h"

#include "cli/console.h"
#include "cli/native_platform.h"

namespace vlx::cli {

std::string PortResultText(const PortResult& result) {
  std::string text(PortFailureText(result.failure()));
  if (result.system_error() != 0) {
    text += std::string(" (") + native::kSystemErrorName + " " + std::to_string(result.system_error()) + ": " +
            Console::TerminalText(native::SystemErrorText(result.system_error())) + ")";
  }
  return text;
}

std::string PortFaultText(const PortFault& fault) {
  std::string text;
  if (!fault.device.empty()) text = Console::TerminalText(fault.device) + ": ";
  text += std::string(PortOperationText(fault.operation)) + " failed: " + PortResultText(fault.result);
  return text;
}

nlohmann::json PortFaultJson(const PortFault& fault) {
  using nlohmann::json;
  const int error = fault.result.system_error();
  return {{"operation", PortOperationText(fault.operation)},
          {"device", fault.device.empty() ? json() : json(fault.device)},
          {"reason", PortFailureText(fault.result.failure())},
          {"errno", error != 0 ? json(error) : json()},
          {"system_message", error != 0 ? json(native::SystemErrorText(error)) : json()}};
}

}  // namespace vlx::cli
