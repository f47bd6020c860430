/*
 * Maps short command names to codes and back through one fixed table. CommandByName looks up a
 * name. CommandName returns the first entry that matches side, command and, where the entry has
 * one, sub byte, and falls back to a hex text.
 */
#include "sim/commands.h"

#include <array>

#include "link/frame.h"
#include "sim/hex_text.h"

namespace vlx::sim {
namespace {

struct NameEntry {
  std::string_view name;
  NamedCommand command;
};

const std::array<NameEntry, 11>& Names() {
  // Order matters, because CommandName returns the first entry that matches.
  static const std::array<NameEntry, 11> names{{
      {"serial", {false, kCmdSerialNumber, std::nullopt}},
      {"update-mode", {false, kCmdUpdateMode, kSubUpdateMode}},
      {"pass-through", {false, kCommandPassThrough, kSubPassThrough}},
      {"closing", {false, kCmdClosing, std::nullopt}},
      {"test-mode", {true, kCmdTestMode, std::nullopt}},
      {"flash-write", {true, kCmdFlashWriteMode, std::nullopt}},
      {"flash-end", {true, kCmdFlashWriteEnd, std::nullopt}},
      {"boot-flag", {true, kCmdBootFlag, std::nullopt}},
      {"write", {true, kCmdWriteBlock, std::nullopt}},
      {"verify", {true, kCmdVerifyBlock, std::nullopt}},
      {"boot-swap", {true, kCmdBootSwap, std::nullopt}},
  }};
  return names;
}

// "0x00" to "0xFF" for commands without a name, built once.
const std::array<std::string, 256>& HexNames() {
  // Built once on first use; the string_views handed out point into this static table, so they
  // stay valid.
  static const auto table = [] {
    std::array<std::string, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = HexValue(static_cast<std::uint32_t>(i), 2);
    return t;
  }();
  return table;
}

}  // namespace

std::optional<NamedCommand> CommandByName(std::string_view name) {
  for (const NameEntry& entry : Names()) {
    if (entry.name == name) return entry.command;
  }
  return std::nullopt;
}

std::string_view CommandName(bool rf, std::uint8_t command, std::uint8_t sub) {
  for (const NameEntry& entry : Names()) {
    // The rf flag keeps base unit and RF module codes apart, so one code can carry a different
    // name on each side.
    if (entry.command.rf != rf || entry.command.command != command) continue;
    // An entry without a sub byte matches any sub: (false, 0x9D, 2) gives pass-through, while
    // (false, 0x9D, 5) falls back to hex.
    if (entry.command.sub && *entry.command.sub != sub) continue;
    return entry.name;
  }
  return HexNames()[command];
}

}  // namespace vlx::sim
