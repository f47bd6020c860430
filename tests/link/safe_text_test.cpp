// The one filter of text from outside before it reaches a terminal or a log.
#include "link/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vlx {
namespace {

struct Case {
  const char* what;
  std::u16string in;
  std::u16string out;
};

TEST(SafeText, ReplacesEveryControlThatCouldMoveChangeOrReorderWhatIsShown) {
  const Case cases[] = {
      {"plain text and Japanese stay", u"sim:1 地域 EU", u"sim:1 地域 EU"},
      {"escape sequence (C0)", u"a\x1b[2Jb", u"a\uFFFD[2Jb"},
      {"DEL", u"a\x7f", u"a\uFFFD"},
      {"C1 control sequence introducer, as a character", u"a\u009b2Jb", u"a\uFFFD2Jb"},
      {"byte 0x9B that was not UTF-8 (kept as a lone surrogate)", u"a\xDC9B" u"2J", u"a\uFFFD2J"},
      {"right-to-left override", u"evil\u202Etxt.exe", u"evil\uFFFDtxt.exe"},
      {"isolates and marks", u"\u2066x\u2069\u200F\u061C", u"\uFFFDx\uFFFD\uFFFD\uFFFD"},
      {"a surrogate pair stays", u"\U0001F600", u"\U0001F600"},
      {"line feed replaced unless kept", u"a\nb", u"a\uFFFDb"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeText(c.in), c.out) << c.what;
  EXPECT_EQ(SafeText(u"a\nb\r", true), u"a\nb\uFFFD");
}

}  // namespace
}  // namespace vlx
