#include "cli/port_fault_text.h"

#include "cli/console.h"
#include "cli/native_platform.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx::cli {
namespace {

std::uint32_t FailureString(PortFailure failure) {
  switch (failure) {
    case PortFailure::kUnknownHandle: return kStrPortUnknownHandle;
    case PortFailure::kNoSuchPort: return kStrPortNoSuchPort;
    case PortFailure::kNotFound: return kStrPortNotFound;
    case PortFailure::kNoPermission: return kStrPortNoPermission;
    case PortFailure::kBusy: return kStrPortBusy;
    case PortFailure::kBadSpeed: return kStrPortBadSpeed;
    case PortFailure::kNotSerialPort: return kStrPortNotSerial;
    case PortFailure::kSetupFailed: return kStrPortSetupFailed;
    case PortFailure::kGone: return kStrPortGone;
    case PortFailure::kStalled: return kStrPortStalled;
    case PortFailure::kBadIdentifier: return kStrPortBadIdentifier;
    case PortFailure::kScanFailed: return kStrPortScanFailed;
    case PortFailure::kTooLarge: return kStrPortTooLarge;
    case PortFailure::kNone:  // no failure is ever reported; were one, it would read as the system's refusal
    case PortFailure::kOther: return kStrPortOther;
  }
  return kStrPortOther;
}

std::uint32_t OperationString(PortOperation operation) {
  switch (operation) {
    case PortOperation::kSearch: return kStrPortOpSearch;
    case PortOperation::kOpen: return kStrPortOpOpen;
    case PortOperation::kFlush: return kStrPortOpFlush;
    case PortOperation::kWrite: return kStrPortOpWrite;
    case PortOperation::kRead: return kStrPortOpRead;
  }
  return kStrPortOpOpen;  // not reached: every operation has its words above
}

// " (errno 13: Permission denied)", the system's words filtered only; empty without an error.
std::string SystemErrorSuffix(const PortResult& result) {
  if (result.system_error() == 0) return {};
  return std::string(" (") + native::kSystemErrorName + " " + std::to_string(result.system_error()) + ": " +
         Console::TerminalText(native::SystemErrorText(result.system_error())) + ")";
}

std::string Text(const OperatorMessages& messages, std::uint32_t id) {
  return Console::TerminalText(messages.LoadResString(id));
}

}  // namespace

std::string PortResultText(const PortResult& result) {
  return std::string(PortFailureText(result.failure())) + SystemErrorSuffix(result);
}

std::string PortResultMessage(const PortResult& result, const OperatorMessages& messages) {
  return Text(messages, FailureString(result.failure())) + SystemErrorSuffix(result);
}

std::string PortFaultMessage(const PortFault& fault, const OperatorMessages& messages) {
  std::string text;
  if (!fault.device.empty()) text = Console::TerminalText(fault.device) + ": ";
  text += FillPlaceholders(Text(messages, kStrPortFault),
                           {Text(messages, OperationString(fault.operation)), PortResultMessage(fault.result, messages)});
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
