// Result codes of the POSIX port libraries. Callers of the port library judge only the sign
// (and the discovery scan only "exactly 0"); the values tell a developer or a log which of
// the failures it was.
#pragma once

#include <cstdint>

namespace vlx::posix {

inline constexpr std::int32_t kPortUnknownHandle = -1;   // no port is open under this handle
inline constexpr std::int32_t kPortNoSuchPort = -2;      // port number outside what the library serves
inline constexpr std::int32_t kPortCannotOpen = -3;      // node missing, no permission, not openable
inline constexpr std::int32_t kPortBusy = -4;            // another open (of any process) holds the port
inline constexpr std::int32_t kPortBadSpeed = -5;        // line speed without a termios constant
inline constexpr std::int32_t kPortNotTerminal = -6;     // the path is not a terminal device
inline constexpr std::int32_t kPortSetupFailed = -7;     // the terminal refused raw 8N1 at the speed
inline constexpr std::int32_t kPortGone = -8;            // device vanished or an I/O error
inline constexpr std::int32_t kPortStalled = -9;         // output made no progress within its limit
inline constexpr std::int32_t kPortBadIdentifier = -10;  // USB identifier is not "vvvv-pppp"
inline constexpr std::int32_t kPortScanFailed = -11;     // the device database could not be read
inline constexpr std::int32_t kPortTooLarge = -12;       // a write longer than its count can report

}  // namespace vlx::posix
