#include "link/port_result.h"

namespace vlx {

std::string_view PortFailureText(PortFailure failure) {
  switch (failure) {
    case PortFailure::kNone: return "no failure";
    case PortFailure::kUnknownHandle: return "no such open port";
    case PortFailure::kNoSuchPort: return "no such port";
    case PortFailure::kNotFound: return "device not found";
    case PortFailure::kNoPermission: return "permission denied";
    case PortFailure::kBusy: return "in use by another program";
    case PortFailure::kBadSpeed: return "line speed not supported";
    case PortFailure::kNotSerialPort: return "not a serial port";
    case PortFailure::kSetupFailed: return "line settings refused";
    case PortFailure::kGone: return "device vanished or input/output error";
    case PortFailure::kStalled: return "device stopped taking data";
    case PortFailure::kBadIdentifier: return "bad USB identifier";
    case PortFailure::kScanFailed: return "device list unreadable";
    case PortFailure::kTooLarge: return "too many bytes for one call";
    case PortFailure::kOther: return "refused by the system";
  }
  return "refused by the system";
}

std::string_view PortOperationText(PortOperation operation) {
  switch (operation) {
    case PortOperation::kSearch: return "search";
    case PortOperation::kOpen: return "open";
    case PortOperation::kFlush: return "flush";
    case PortOperation::kWrite: return "write";
    case PortOperation::kRead: return "read";
  }
  return "use";
}

void NotePortFault(PortFaultSlot slot, PortOperation operation, const PortResult& result,
                   std::string_view device) {
  if (slot == nullptr || result.ok()) return;
  *slot = PortFault{operation, result, std::string(device)};
}

}  // namespace vlx
