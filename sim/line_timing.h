// How long things take on the simulated unit's two serial links (PC to base unit, base unit
// to RF module) and in the RF module's flash. Everything is counted in microseconds so that a
// byte at 19200 baud (about 521 us) keeps its weight; the transports round to their clock.
#pragma once

#include <cstdint>

#include "link/port_library.h"

namespace vlx::sim {

// The unit's line is the updater's: 19200 baud, 8N1.
inline constexpr std::int32_t kSimLineBaud = kLineSpeed;
inline constexpr std::int32_t kBitsPerByte = kBitsPerCharacter;

struct LineTiming {
  // Line-speed emulation of both links. Off: bytes move at once (fast in-process tests).
  bool emulate_line = false;
  std::int32_t baud = kSimLineBaud;
  // Time the RF module spends programming one 1024-byte flash block (applies whether or not
  // the line is emulated; 0 for none).
  std::int32_t flash_write_ms = 0;

  // Time that `count` bytes take on a link: 0 when the line is not emulated.
  [[nodiscard]] std::int64_t BytesUs(std::size_t count) const {
    if (!emulate_line || baud <= 0) return 0;
    return static_cast<std::int64_t>(count) * kBitsPerByte * 1'000'000 / baud;
  }
  [[nodiscard]] std::int64_t FlashWriteUs() const {
    return flash_write_ms > 0 ? static_cast<std::int64_t>(flash_write_ms) * 1000 : 0;
  }
};

}  // namespace vlx::sim
