#include "platform/posix/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace vlx::posix {
namespace {

TEST(Utf, ValidTextConvertsBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  for (const Case& c : {Case{"", u""}, Case{"UpDateMng.txt", u"UpDateMng.txt"},
                        Case{"/home/操作員/アップデート", u"/home/操作員/アップデート"},
                        Case{"\xc3\xa9\xc2\x80\xdf\xbf", u"\u00e9\u0080\u07ff"},
                        Case{"\xef\xbf\xbf\xee\x80\x80", u"\uffff\ue000"},
                        Case{"\xf0\x9d\x84\x9e", u"\U0001d11e"},
                        Case{"\xf4\x8f\xbf\xbf", u"\U0010ffff"},
                        Case{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}}) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

// Bytes that are not valid UTF-8 survive the way to UTF-16 and back, so a file name made of
// them still names the same file.
TEST(Utf, InvalidBytesAreKeptAndRestored) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  for (const Case& c : {
           Case{"\xff", u"\xdcff"},                                // never valid
           Case{"a\x80z", u"a\xdc80z"},                            // stray continuation byte
           Case{"\xc0\x80", u"\xdcc0\xdc80"},                      // overlong NUL
           Case{"\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},            // overlong '/'
           Case{"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},            // encoded surrogate
           Case{"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},  // above U+10FFFF
           Case{"\xe3\x81", u"\xdce3\xdc81"},                      // cut off at the end
           Case{"\xe3\x81x", u"\xdce3\xdc81x"},                    // cut off in the middle
           Case{"\xc3\xa9\xff\xc3\xa9", u"\u00e9\xdcff\u00e9"},    // valid on both sides
       }) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.utf8)), c.utf8);
  }
}

TEST(Utf, EveryByteValueRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(all)), all);
}

TEST(Utf, UnpairedSurrogatesOutsideTheByteRangeBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"\xd800"), "\xef\xbf\xbd");
  EXPECT_EQ(Utf16ToUtf8(u"a\xdbff" u"b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(Utf16ToUtf8(u"\xdc00\xdc7f"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(Utf16ToUtf8(u"\xdc00\xd800"), "\xef\xbf\xbd\xef\xbf\xbd");  // reversed pair
}

}  // namespace
}  // namespace vlx::posix
