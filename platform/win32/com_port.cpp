#include "platform/win32/com_port.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "link/port_library.h"
#include "platform/win32/utf.h"

namespace vlx::win32 {
namespace {

PortResult Failed(PortFailure failure, DWORD error = GetLastError()) {
  return PortResult::Failed(failure, static_cast<int>(error));
}

PortFailure OpenFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return PortFailure::kNotFound;
    // A COM port held by another open refuses with "access denied"; a COM port has no other
    // access rule that a user could lack.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return PortFailure::kBusy;
    default:
      return PortFailure::kOther;
  }
}


DWORD Clamp(std::int64_t ms) {
  return static_cast<DWORD>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<DWORD>::max() - 1));
}

}  // namespace

PortFailure WriteFailureOf(std::uint32_t error, bool port_answers) {
  if (!port_answers) return PortFailure::kGone;
  return error == ERROR_OPERATION_ABORTED || error == ERROR_TIMEOUT ? PortFailure::kStalled : PortFailure::kGone;
}

std::int64_t LineTimeMs(std::size_t count, std::int32_t line_speed) {
  if (line_speed <= 0) return 0;
  const auto bits = static_cast<std::int64_t>(count) * kBitsPerCharacter;
  return (bits * 1000 + line_speed - 1) / line_speed;
}

PortResult ComPort::Open(const std::string& path, std::int32_t line_speed, std::unique_ptr<ComPort>& port) {
  if (line_speed <= 0) return PortResult::Failed(PortFailure::kBadSpeed, ERROR_INVALID_PARAMETER);
  const std::wstring wide = ToWide(Utf8ToUtf16(path));
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return Failed(OpenFailure(error), error);
  }
  auto close_on_failure = [handle](PortResult result) {
    CloseHandle(handle);
    return result;
  };

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (GetCommState(handle, &dcb) == 0) return close_on_failure(Failed(PortFailure::kNotSerialPort));
  dcb.BaudRate = static_cast<DWORD>(line_speed);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  if (SetCommState(handle, &dcb) == 0) {
    const DWORD error = GetLastError();
    return close_on_failure(Failed(error == ERROR_INVALID_PARAMETER ? PortFailure::kBadSpeed : PortFailure::kSetupFailed,
                                   error));
  }
  // The lines are raised by the state above where the driver keeps them; these calls say so
  // again for drivers that want it said, and a device without the lines refuses them.
  EscapeCommFunction(handle, SETDTR);
  EscapeCommFunction(handle, SETRTS);

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // until the first read sets its own
  if (SetCommTimeouts(handle, &timeouts) == 0) return close_on_failure(Failed(PortFailure::kSetupFailed));
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  port.reset(new ComPort(handle, line_speed, path));
  return PortResult::Ok();
}

ComPort::~ComPort() { CloseHandle(handle_); }

void ComPort::SetQueueSizes(std::int32_t rx_queue, std::int32_t tx_queue) {
  if (rx_queue > 0 && tx_queue > 0) SetupComm(handle_, static_cast<DWORD>(rx_queue), static_cast<DWORD>(tx_queue));
}

PortResult ComPort::Flush(std::int32_t selector) {
  DWORD flags = 0;
  if (selector == kFlushReceive) {
    flags = PURGE_RXCLEAR | PURGE_RXABORT;
  } else if (selector == kFlushTransmit) {
    flags = PURGE_TXCLEAR | PURGE_TXABORT;
  } else {
    return PortResult::Failed(PortFailure::kOther, ERROR_INVALID_PARAMETER);
  }
  if (PurgeComm(handle_, flags) == 0) return Failed(PortFailure::kOther);
  return PortResult::Ok();
}

PortResult ComPort::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return PortResult::Failed(PortFailure::kTooLarge, ERROR_INVALID_PARAMETER);
  }
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = Clamp(kWriteStallMs + LineTimeMs(bytes.size(), line_speed_));
  if (SetCommTimeouts(handle_, &timeouts) == 0) return Failed(PortFailure::kGone);
  DWORD written = 0;
  const bool wrote = WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
  if (wrote && written == bytes.size()) return PortResult::Ok(static_cast<std::int32_t>(written));
  DWORD error = wrote ? static_cast<DWORD>(ERROR_TIMEOUT) : GetLastError();
  // A unit pulled out mid-write fails the write much as one that stopped taking data (the
  // driver aborts the pending write); only the port tells them apart, by no longer answering.
  DWORD errors = 0;
  COMSTAT status{};
  const bool port_answers = ClearCommError(handle_, &errors, &status) != 0;
  if (!port_answers) error = GetLastError();
  return Failed(WriteFailureOf(error, port_answers), error);
}

PortResult ComPort::ReadOnce(std::span<std::uint8_t> buffer, std::uint32_t interval_ms,
                             std::uint32_t total_ms, std::size_t& got) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = interval_ms;
  timeouts.ReadTotalTimeoutConstant = total_ms;
  if (SetCommTimeouts(handle_, &timeouts) == 0) return Failed(PortFailure::kGone);
  DWORD n = 0;
  if (ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) == 0) {
    const DWORD error = GetLastError();
    if (error != ERROR_TIMEOUT) return Failed(PortFailure::kGone, error);
  }
  got = n;
  return PortResult::Ok();
}

PortResult ComPort::Read(std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms) {
  if (buffer.empty()) return PortResult::Ok();
  buffer = buffer.first(
      std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  const std::int64_t gather_ms = LineTimeMs(buffer.size(), line_speed_) + kReadMarginMs;
  const std::int64_t first_wait = first_byte_wait_ms < 0 ? gather_ms : first_byte_wait_ms;

  // The first byte: within the wait, or only one that is there already.
  std::size_t got = 0;
  const PortResult first = first_wait == 0 ? ReadOnce(buffer.first(1), MAXDWORD, 0, got)
                                           : ReadOnce(buffer.first(1), 0, Clamp(first_wait), got);
  if (!first.ok() || got == 0 || buffer.size() == 1) return first.ok() ? PortResult::Ok(static_cast<std::int32_t>(got)) : first;

  // The rest: until the count is in, the line time and margin are over, or the line falls
  // silent for the gap.
  std::size_t rest = 0;
  const PortResult more = ReadOnce(buffer.subspan(1), Clamp(kInterByteGapMs), Clamp(gather_ms), rest);
  if (!more.ok()) return more;
  return PortResult::Ok(static_cast<std::int32_t>(1 + rest));
}

}  // namespace vlx::win32
