// Small text helpers for the simulator's transcript and messages (no <format> here).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vlx::sim {

// "0x" and `digits` upper-case hexadecimal digits (more when the value needs them).
std::string HexValue(std::uint32_t value, int digits = 2);

// Bytes as upper-case hexadecimal pairs separated by spaces: "01 EF 00".
std::string HexBytes(std::span<const std::uint8_t> bytes);

// A number written in decimal or with a 0x prefix in hexadecimal, within [low, high];
// nullopt for anything else (signs, spaces, trailing characters included).
std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t low, std::uint64_t high);

// The bytes as text when all are printable ASCII, otherwise as HexBytes.
std::string PrintableOrHex(std::span<const std::uint8_t> bytes);

}  // namespace vlx::sim
