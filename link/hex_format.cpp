#include "link/hex_format.h"

namespace vlx {
namespace {

char Digit(unsigned nibble, HexCase letters) {
  constexpr char kLower[] = "0123456789abcdef";
  constexpr char kUpper[] = "0123456789ABCDEF";
  return (letters == HexCase::kUpper ? kUpper : kLower)[nibble & 0xFu];
}

}  // namespace

std::string FormatHex(std::uint64_t value, int digits, HexCase letters) {
  std::string text;
  do {
    text.insert(text.begin(), Digit(static_cast<unsigned>(value), letters));
    value >>= 4;
    --digits;
  } while (value != 0 || digits > 0);
  return text;
}

std::string FormatHexBytes(std::span<const std::uint8_t> bytes, HexCase letters, char separator) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const std::uint8_t byte : bytes) {
    if (separator != '\0' && !text.empty()) text.push_back(separator);
    text.push_back(Digit(byte >> 4, letters));
    text.push_back(Digit(byte, letters));
  }
  return text;
}

}  // namespace vlx
