// The rules of the update sequence that more than the sequence itself needs: which blocks of
// the range are sent, where the boot flag sends them, which block sum each verification
// carries, and the pauses a run makes. The sequence follows them; --check and the plan of a
// run show them. Written once here, so that what is shown is what is done.
#pragma once

#include <cstdint>

#include "link/exchange.h"
#include "link/port_library.h"

namespace vlx {

// Flash blocks 0..3 and 4..7 are the two boot banks.
inline constexpr std::int32_t kBankSize = 4;
inline constexpr std::int32_t kLastBootBlock = 2 * kBankSize - 1;

// Blocks 4..7 of the range (the other boot bank) and blocks 29 and 30 are never sent; they
// are still verified.
constexpr bool IsSkippedBlock(std::int32_t block) {
  return (block >= kBankSize && block <= kLastBootBlock) || block == 29 || block == 30;
}

// True when the range first..end holds no block at all: a run then sends and verifies
// nothing, and still switches the boot bank.
constexpr bool RangeIsEmpty(std::int32_t first_block, std::int32_t end_block) { return end_block <= first_block; }

// The flash block that receives image block `block`: with the boot flag set, image blocks
// 0..3 go into the other boot bank (4..7). The data always comes from the image block itself.
constexpr std::int32_t FlashBlockFor(std::int32_t block, std::int32_t boot_flag) {
  return block >= 0 && block < kBankSize && boot_flag != 0 ? block + kBankSize : block;
}

// The image block whose sum the verification of flash block `block` carries: with the boot
// flag set, the two boot banks have traded places.
constexpr std::int32_t VerifySumIndex(std::int32_t block, std::int32_t boot_flag) {
  if (boot_flag == 0 || block < 0 || block > kLastBootBlock) return block;
  return block < kBankSize ? block + kBankSize : block - kBankSize;
}

// Pauses of the sequence, in milliseconds: after UpdateMode, and after each RF step (the
// three mode steps, the end of the sending, the end of the verification, BootSwap and End
// Flash Write mode: seven in a complete run).
inline constexpr std::int32_t kPauseAfterUpdateModeMs = 300;
inline constexpr std::int32_t kPauseAfterRfStepMs = 50;
inline constexpr std::int32_t kRfStepPausesPerRun = 7;
inline constexpr std::int64_t kSequencePausesMs =
    kPauseAfterUpdateModeMs + std::int64_t{kRfStepPausesPerRun} * kPauseAfterRfStepMs;

// Every exchange waits this long after sending (link/exchange.h), whatever the unit does.
inline constexpr std::int64_t kAnswerDelayPerExchangeMs = kAnswerDelayMs;

// Milliseconds that `bytes` take on the line at kLineSpeed, rounded up.
constexpr std::int64_t LineTimeMsCeil(std::int64_t bytes) {
  return (bytes * kBitsPerCharacter * 1000 + kLineSpeed - 1) / kLineSpeed;
}

}  // namespace vlx
