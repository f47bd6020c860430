/*
 * Answers the simulated RF module's requests over a flash image held in one vector, plus a record
 * per block. Handle applies the mode rules and hands writes, verifications and the swap to
 * WriteBlock, VerifyBlock and BootSwap. These share the per-block session flags, which entering
 * flash-write mode or ResetSession clears. Refusals return before any state changes.
 */
#include "sim/rf_module.h"

#include <algorithm>

#include "link/frame.h"
#include "sim/commands.h"
#include "sim/hex_text.h"

namespace vlx::sim {
namespace {

RfAnswer Refuse(std::string reason) {
  RfAnswer answer;
  answer.status = kStatusNak;
  answer.result = "refused: " + std::move(reason);
  return answer;
}

RfAnswer Accept(std::string result, std::vector<std::uint8_t> data = {}) {
  RfAnswer answer;
  answer.data = std::move(data);
  answer.result = std::move(result);
  return answer;
}

// Little-endian over the first four bytes: {0x34, 0x12, 0x00, 0x00} reads as 0x1234.
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::vector<std::uint8_t> Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Blocks 8 and up give -1, which never equals active_bank(), so they are writable whichever bank
// is active.
int BankOf(std::size_t block) {
  return block < 2 * kBootBankBlocks ? static_cast<int>(block / kBootBankBlocks) : -1;
}

}  // namespace

RfModule::RfModule() : flash_(kFlashBlockCount * kFlashBlockSize, kErasedByte) {}

void RfModule::SetBootFlag(std::uint8_t flag) { boot_flag_ = flag; }

void RfModule::LoadFlash(std::span<const std::uint8_t> content) {
  // Longer content is cut at the flash size; shorter content leaves the later bytes as they were.
  const std::size_t n = std::min(content.size(), flash_.size());
  std::copy_n(content.begin(), n, flash_.begin());
}

void RfModule::ResetSession() {
  test_mode_ = false;
  flash_write_mode_ = false;
  for (FlashBlockState& state : blocks_) state.written_this_session = false;
}

std::span<const std::uint8_t> RfModule::Block(std::size_t block) const {
  return std::span<const std::uint8_t>(flash_).subspan(block * kFlashBlockSize, kFlashBlockSize);
}

// A plain byte sum: an erased block gives 1024 * 255 = 0x3FC00, so five hex digits hold any
// block's sum.
std::uint32_t RfModule::BlockSum(std::size_t block) const {
  std::uint32_t sum = 0;
  for (const std::uint8_t b : Block(block)) sum += b;
  return sum;
}

RfAnswer RfModule::Handle(std::uint8_t command, std::uint8_t sub,
                          std::span<const std::uint8_t> data) {
  switch (command) {
    case kCmdTestMode:
      test_mode_ = true;
      return Accept("test mode on");
    case kCmdFlashWriteMode:
      if (!test_mode_) return Refuse("not in test mode");
      flash_write_mode_ = true;
      // Starts a new session record: a swap needs every block of its bank written after this
      // point.
      for (FlashBlockState& state : blocks_) state.written_this_session = false;
      return Accept("flash-write mode on");
    case kCmdBootFlag:
      if (!test_mode_) return Refuse("not in test mode");
      // Byte 3 is the reported flag only when the status marks the flag invalid and a reported
      // flag was set; active_bank() still follows the real flag.
      return Accept("boot flag " + std::to_string(boot_flag_) +
                        (boot_flag_status_ == 0 ? "" : " (marked invalid)"),
                    {0x00, 0x00, boot_flag_status_,
                     boot_flag_status_ != 0 && reported_flag_ ? *reported_flag_ : boot_flag_});
    case kCmdWriteBlock:
      return WriteBlock(sub, data);
    case kCmdVerifyBlock:
      return VerifyBlock(sub, data);
    case kCmdBootSwap:
      return BootSwap();
    case kCmdFlashWriteEnd:
      if (!flash_write_mode_) return Refuse("not in flash-write mode");
      flash_write_mode_ = false;
      return Accept("flash-write mode off");
    default:
      return Refuse("unknown command " + HexValue(command));
  }
}

RfAnswer RfModule::WriteBlock(std::uint8_t block, std::span<const std::uint8_t> data) {
  if (!flash_write_mode_) return Refuse("not in flash-write mode");
  if (block >= kFlashBlockCount) return Refuse("no flash block " + std::to_string(block));
  if (data.size() != kFlashBlockSize) {
    return Refuse("block data of " + std::to_string(data.size()) + " bytes");
  }
  // With flag 0, bank 1 is active, so blocks 4-7 are refused.
  if (BankOf(block) == active_bank()) {
    return Refuse("block " + std::to_string(block) + " lies in the active boot bank");
  }
  std::copy(data.begin(), data.end(), flash_.begin() + static_cast<std::ptrdiff_t>(block * kFlashBlockSize));
  FlashBlockState& state = blocks_[block];
  ++state.writes;
  // A rewrite voids any earlier verification, so BootSwap needs a new one after it.
  state.last_verify = VerifyState::kNever;
  state.written_this_session = true;
  RfAnswer answer = Accept("written, sum " + HexValue(BlockSum(block), 5));
  answer.programmed = true;
  return answer;
}

RfAnswer RfModule::VerifyBlock(std::uint8_t block, std::span<const std::uint8_t> data) {
  if (!flash_write_mode_) return Refuse("not in flash-write mode");
  if (block >= kFlashBlockCount) return Refuse("no flash block " + std::to_string(block));
  if (data.size() != 4) return Refuse("verify data of " + std::to_string(data.size()) + " bytes");
  const std::uint32_t expected = ReadLe32(data);
  const std::uint32_t actual = BlockSum(block);
  FlashBlockState& state = blocks_[block];
  // Any block may be verified, whether or not it was written this session; the outcome is recorded
  // either way.
  if (expected == actual) {
    state.last_verify = VerifyState::kPassed;
    return Accept("verified, sum " + HexValue(actual, 5), Le32(actual));
  }
  state.last_verify = VerifyState::kFailed;
  RfAnswer answer = Accept("sum mismatch: flash " + HexValue(actual, 5) + ", expected " +
                               HexValue(expected, 5),
                           Le32(actual));
  // The flash's own sum still goes back as data, but with the NAK status, and the failed mark
  // makes BootSwap refuse until a later verification passes.
  answer.status = kStatusNak;
  return answer;
}

RfAnswer RfModule::BootSwap() {
  if (!flash_write_mode_) return Refuse("not in flash-write mode");
  const int target = next_bank();
  // Rule one: all four blocks of the target bank were written this session; flag 0 makes the
  // target bank 0, blocks 0-3.
  for (std::size_t i = 0; i < kBootBankBlocks; ++i) {
    const std::size_t block = static_cast<std::size_t>(target) * kBootBankBlocks + i;
    if (!blocks_[block].written_this_session) {
      return Refuse("swap to bank " + std::to_string(target) + ": block " + std::to_string(block) +
                    " not written");
    }
  }
  // Rule two covers every block written this session, outside the bank too: each needs a passed
  // verification since its last write.
  for (std::size_t block = 0; block < kFlashBlockCount; ++block) {
    const FlashBlockState& state = blocks_[block];
    if (state.written_this_session && state.last_verify != VerifyState::kPassed) {
      return Refuse("swap to bank " + std::to_string(target) + ": block " + std::to_string(block) +
                    (state.last_verify == VerifyState::kFailed ? " failed verification"
                                                               : " not verified"));
    }
  }
  // The written bank becomes active; the one just left is the one to write next.
  boot_flag_ = target == 0 ? 1 : 0;
  ++swaps_;
  // Flash-write mode stays on, but a further swap needs the other bank written and verified anew.
  for (FlashBlockState& state : blocks_) state.written_this_session = false;
  return Accept("swapped: bank " + std::to_string(target) + " active");
}

}  // namespace vlx::sim
