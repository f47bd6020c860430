// SHA-256 against the standard's test vectors, in the hex form sha256sum prints.
#include "platform/posix/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "link/hex_format.h"

namespace vlx::posix {
namespace {

std::string HexOf(const std::string& text) {
  return FormatHexBytes(Sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), HexCase::kLower);
}

TEST(Sha256, StandardTestVectors) {
  EXPECT_EQ(HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(HexOf(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace vlx::posix
