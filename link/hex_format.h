// Hexadecimal text of numbers and bytes: the one formatter behind digests, serial numbers,
// command codes and byte dumps alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vlx {

enum class HexCase { kLower, kUpper };

// `value` in at least `digits` hexadecimal digits (more when it needs them), no prefix:
// FormatHex(0x1F, 4, kUpper) is "001F".
std::string FormatHex(std::uint64_t value, int digits, HexCase letters);

// Two digits per byte, in order; `separator` between pairs unless it is '\0':
// {0x01, 0xEF} gives "01ef", or "01 EF" with kUpper and ' '.
std::string FormatHexBytes(std::span<const std::uint8_t> bytes, HexCase letters, char separator = '\0');

}  // namespace vlx
