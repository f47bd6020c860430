#include "sim/hex_text.h"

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

std::string PrintableOrHex(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    if (b < 0x20 || b > 0x7E) return HexBytes(bytes);
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vlx::sim
