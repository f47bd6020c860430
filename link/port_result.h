// What a port-library operation gives back: a value on success (the count of bytes moved, or
// an open's reservation), or why it failed together with the system's own error number (errno
// on POSIX, the Windows error code there). This type never carries an exchange or sequence
// code: those are what the operator sees, this is the cause behind them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vlx {

enum class PortFailure : std::uint8_t {
  kNone,
  kUnknownHandle,   // no port is open under this handle
  kNoSuchPort,      // a port number or device name that the library does not serve
  kNotFound,        // the device does not exist (any more)
  kNoPermission,    // the system refused this user access to the device
  kBusy,            // another open, of this or another process, holds the port
  kBadSpeed,        // a line speed the device cannot be set to
  kNotSerialPort,   // the device exists but is no serial port
  kSetupFailed,     // the device refused the line settings
  kGone,            // the device vanished, or an input/output error
  kStalled,         // the device took no bytes within the write's limit
  kBadIdentifier,   // a USB identifier that is not "vvvv-pppp"
  kScanFailed,      // the system's device list could not be read
  kTooLarge,        // more bytes than one call can count
  kOther,           // any other refusal of the system; see the system error
};

// Short English words for a failure ("permission denied"), for reports and traces.
std::string_view PortFailureText(PortFailure failure);

class PortResult {
 public:
  constexpr PortResult() = default;
  static constexpr PortResult Ok(std::int32_t value = 0) { return PortResult(value, PortFailure::kNone, 0); }
  static constexpr PortResult Failed(PortFailure failure, int system_error = 0) {
    return PortResult(0, failure == PortFailure::kNone ? PortFailure::kOther : failure, system_error);
  }

  [[nodiscard]] constexpr bool ok() const { return failure_ == PortFailure::kNone; }
  // On success: the count of bytes read or written, or what an open reports beside success
  // (0: opened plainly; positive: opened with a reservation). 0 after a failure.
  [[nodiscard]] constexpr std::int32_t value() const { return value_; }
  [[nodiscard]] constexpr PortFailure failure() const { return failure_; }
  // errno, or the Windows error code; 0 when the system gave none.
  [[nodiscard]] constexpr int system_error() const { return system_error_; }

 private:
  constexpr PortResult(std::int32_t value, PortFailure failure, int system_error)
      : value_(value), failure_(failure), system_error_(system_error) {}

  std::int32_t value_ = 0;
  PortFailure failure_ = PortFailure::kNone;
  int system_error_ = 0;
};

enum class PortOperation : std::uint8_t { kSearch, kOpen, kFlush, kWrite, kRead };

// "open", "read"...
std::string_view PortOperationText(PortOperation operation);

// A port failure as it reaches a report: what was being done, to which device, and why.
struct PortFault {
  PortOperation operation = PortOperation::kOpen;
  PortResult result;
  std::string device;  // empty where the layer that noticed does not know it
};

// Where an operation that may fail keeps its cause for the report; null: nobody asks.
using PortFaultSlot = std::optional<PortFault>*;

// Records `result` in `slot` when it is a failure (a later failure replaces an earlier one:
// the report wants the cause of the outcome, which is the last one).
void NotePortFault(PortFaultSlot slot, PortOperation operation, const PortResult& result,
                   std::string_view device = {});

}  // namespace vlx
