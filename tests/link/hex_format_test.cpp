// The one hexadecimal formatter: widths, cases, separators and values that need more digits.
#include "link/hex_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlx {
namespace {

TEST(HexFormat, NumbersPadToTheirWidthAndGrowPastIt) {
  struct Case {
    std::uint64_t value;
    int digits;
    HexCase letters;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, HexCase::kLower, "0"},           // zero still has a digit
      {0, 2, HexCase::kUpper, "00"},
      {0xAB, 2, HexCase::kLower, "ab"},
      {0xAB, 2, HexCase::kUpper, "AB"},
      {0x1F, 4, HexCase::kUpper, "001F"},
      {0x12345, 2, HexCase::kUpper, "12345"},  // never cut to the width
      {0xFFFFFFFFu, 8, HexCase::kUpper, "FFFFFFFF"},
      {0xCBF29CE484222325ull, 16, HexCase::kLower, "cbf29ce484222325"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatHex(c.value, c.digits, c.letters), c.text) << c.text;
}

TEST(HexFormat, BytesInOrderWithOrWithoutSeparator) {
  const std::vector<std::uint8_t> bytes{0x01, 0xEF, 0x00, 0xa5};
  EXPECT_EQ(FormatHexBytes(bytes, HexCase::kLower), "01ef00a5");
  EXPECT_EQ(FormatHexBytes(bytes, HexCase::kUpper, ' '), "01 EF 00 A5");
  EXPECT_EQ(FormatHexBytes({}, HexCase::kUpper, ' '), "");
}

}  // namespace
}  // namespace vlx
