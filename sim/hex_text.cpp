#include "sim/hex_text.h"

#include <charconv>

namespace vlx::sim {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

std::string HexValue(std::uint32_t value, int digits) {
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xFu]);
    value >>= 4;
    --digits;
  } while (value != 0 || digits > 0);
  return "0x" + text;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const std::uint8_t b : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xFu]);
  }
  return text;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t low, std::uint64_t high) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string PrintableOrHex(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    if (b < 0x20 || b > 0x7E) return HexBytes(bytes);
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vlx::sim
