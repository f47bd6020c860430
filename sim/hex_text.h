// Small text helpers for the simulator's transcript and messages (no <format> here).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vlx::sim {

// "0x" and `digits` upper-case hexadecimal digits (more when the value needs them).
std::string HexValue(std::uint32_t value, int digits = 2);

// Bytes as upper-case hexadecimal pairs separated by spaces: "01 EF 00".
std::string HexBytes(std::span<const std::uint8_t> bytes);

// The bytes as text when all are printable ASCII, otherwise as HexBytes.
std::string PrintableOrHex(std::span<const std::uint8_t> bytes);

}  // namespace vlx::sim
