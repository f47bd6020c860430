/*
 * Formats values and byte runs as upper-case hexadecimal for transcripts, and parses unsigned
 * numbers written in decimal or with a 0x prefix.
 */
#include "sim/hex_text.h"

#include <charconv>

#include "link/hex_format.h"

namespace vlx::sim {

std::string HexValue(std::uint32_t value, int digits) { return "0x" + FormatHex(value, digits, HexCase::kUpper); }

std::string HexBytes(std::span<const std::uint8_t> bytes) { return FormatHexBytes(bytes, HexCase::kUpper, ' '); }

std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t low, std::uint64_t high) {
  int base = 10;
  // Needs more than the two prefix characters: "0x" alone stays decimal and fails at the 'x',
  // while "0x1F" parses as 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Rejects overflow and any character left over.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string PrintableOrHex(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    // Printable means 0x20 to 0x7E; an empty span gives an empty string.
    if (b < 0x20 || b > 0x7E) return HexBytes(bytes);
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vlx::sim
