// Line speeds as numbers and as termios constants, and how long characters take on the line.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/port_library.h"

namespace vlx::posix {


// The termios constant (B19200 ...) of a speed in bits per second; no value for a speed the
// system has no constant for (0 and negative speeds included: B0 would hang up the line).
std::optional<speed_t> TermiosSpeed(std::int32_t bits_per_second);

// Milliseconds that `count` characters need at `bits_per_second`, rounded up; 0 for a speed
// of 0 or less.
std::int64_t LineTimeMs(std::size_t count, std::int32_t bits_per_second);

}  // namespace vlx::posix
