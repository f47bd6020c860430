// The command codes that the simulated base unit and its RF module understand, and the short
// names by which the fault syntax, the transcript and the tool's output call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vlx::sim {

// Requests to the base unit itself.
inline constexpr std::uint8_t kCmdSerialNumber = 0xEF;
inline constexpr std::uint8_t kCmdUpdateMode = 0x9D;  // sub byte 0; sub byte 2 is pass-through
inline constexpr std::uint8_t kSubUpdateMode = 0x00;
inline constexpr std::uint8_t kCmdClosing = 0xEE;
inline constexpr std::size_t kClosingCodeSize = 8;

// Requests to the RF module, carried in pass-through frames.
inline constexpr std::uint8_t kCmdTestMode = 0x70;
inline constexpr std::uint8_t kCmdFlashWriteMode = 0xD0;
inline constexpr std::uint8_t kCmdFlashWriteEnd = 0xD1;
inline constexpr std::uint8_t kCmdBootFlag = 0xD7;
inline constexpr std::uint8_t kCmdWriteBlock = 0xDA;
inline constexpr std::uint8_t kCmdVerifyBlock = 0xDC;
inline constexpr std::uint8_t kCmdBootSwap = 0xE1;

// Which request a name stands for: a base unit request (by command and, for 0x9D, sub byte)
// or an RF module request (by its inner command).
struct NamedCommand {
  bool rf = false;
  std::uint8_t command = 0;
  std::optional<std::uint8_t> sub;  // only for the base unit's 0x9D requests
};

// "serial", "update-mode", "pass-through", "closing", "test-mode", "flash-write", "flash-end",
// "boot-flag", "write", "verify", "boot-swap"; nullopt for any other text.
std::optional<NamedCommand> CommandByName(std::string_view name);

// The name of a base unit request (rf false) or RF module request (rf true); "0xHH" when the
// command has no name.
std::string_view CommandName(bool rf, std::uint8_t command, std::uint8_t sub);

}  // namespace vlx::sim
