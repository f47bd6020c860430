// The simulated RF module: 32 flash blocks of 1024 bytes with two boot banks (blocks 0-3 and
// 4-7), a boot flag that names the bank to write next, and the requests of a flash update.
//
// Order it insists on (anything else is refused with status 0x15 and changes nothing):
//   test mode (0x70) first; then flash-write mode (0xD0) and the boot flag query (0xD7);
//   block writes (0xDA), verifications (0xDC), the boot swap (0xE1) and the end of
//   flash-write mode (0xD1) only in flash-write mode.
// A block of the active boot bank is never written (the module runs from it). The boot swap
// makes the bank just written the active one only when all four of its blocks were written in
// this flash-write session and every block written in it passed its verification since its
// last write; the boot flag then names the now inactive bank. Flash and boot flag outlive a
// session; the modes and the session's record of writes do not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vlx::sim {

inline constexpr std::size_t kFlashBlockCount = 32;
inline constexpr std::size_t kFlashBlockSize = 1024;
inline constexpr std::size_t kBootBankBlocks = 4;  // bank b holds blocks 4b to 4b + 3
inline constexpr std::uint8_t kErasedByte = 0xFF;

// What the module answers to one request.
struct RfAnswer {
  std::uint8_t status = 0x06;
  std::vector<std::uint8_t> data;
  std::string result;     // for the transcript: "written", "sum mismatch: ...", "refused: ..."
  bool programmed = false;  // a flash block was written (takes the flash-write time)
};

enum class VerifyState { kNever, kPassed, kFailed };

struct FlashBlockState {
  std::uint32_t writes = 0;                     // over the module's whole life
  VerifyState last_verify = VerifyState::kNever;  // reset to kNever by a write
  bool written_this_session = false;
};

class RfModule {
 public:
  RfModule();

  // The boot flag reported as data byte 3 of the 0xD7 answer. 0 means bank 0 (blocks 0-3) is
  // to be written next and bank 1 is active; any other value the reverse.
  void SetBootFlag(std::uint8_t flag);
  // Data byte 2 of the 0xD7 answer: 0 says the boot flag is valid. A flag marked invalid
  // may be reported as `reported_flag` while the module still acts on its real one, as a
  // damaged flag record would.
  void SetBootFlagStatus(std::uint8_t status, std::optional<std::uint8_t> reported_flag = std::nullopt) {
    boot_flag_status_ = status;
    reported_flag_ = reported_flag;
  }
  // Copies `content` into the flash from block 0 on (at most 32 blocks); the rest stays.
  void LoadFlash(std::span<const std::uint8_t> content);

  // A new connection: modes off, the session's record of writes cleared.
  void ResetSession();

  // Handles one request (its command, sub byte and data; the frame already checked).
  RfAnswer Handle(std::uint8_t command, std::uint8_t sub, std::span<const std::uint8_t> data);

  [[nodiscard]] std::uint8_t boot_flag() const { return boot_flag_; }
  [[nodiscard]] std::uint8_t boot_flag_status() const { return boot_flag_status_; }
  [[nodiscard]] int active_bank() const { return boot_flag_ != 0 ? 0 : 1; }
  [[nodiscard]] int next_bank() const { return 1 - active_bank(); }
  [[nodiscard]] bool test_mode() const { return test_mode_; }
  [[nodiscard]] bool flash_write_mode() const { return flash_write_mode_; }
  [[nodiscard]] std::uint32_t swaps() const { return swaps_; }
  [[nodiscard]] std::span<const std::uint8_t> Block(std::size_t block) const;
  [[nodiscard]] std::uint32_t BlockSum(std::size_t block) const;
  [[nodiscard]] const std::array<FlashBlockState, kFlashBlockCount>& blocks() const { return blocks_; }

 private:
  RfAnswer WriteBlock(std::uint8_t block, std::span<const std::uint8_t> data);
  RfAnswer VerifyBlock(std::uint8_t block, std::span<const std::uint8_t> data);
  RfAnswer BootSwap();

  std::vector<std::uint8_t> flash_;
  std::array<FlashBlockState, kFlashBlockCount> blocks_{};
  std::uint8_t boot_flag_ = 0;
  std::uint8_t boot_flag_status_ = 0;
  std::optional<std::uint8_t> reported_flag_;
  bool test_mode_ = false;
  bool flash_write_mode_ = false;
  std::uint32_t swaps_ = 0;
};

}  // namespace vlx::sim
