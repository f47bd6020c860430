// The formats the program fills itself: the failure report of string 1003, the window title
// and the numbered placeholders of the other texts. A format from a resource library is outside input, so only the known
// placeholder is replaced and nothing else in it has any effect.
#include <gtest/gtest.h>

#include <climits>

#include "update/text_format.h"

namespace vlx {
namespace {

TEST(FormatFailureReport, PlaceholdersAndEverythingElse) {
  const struct {
    std::u16string_view format;
    std::int32_t code;
    std::u16string_view text;
  } cases[] = {
      {u"アップデート失敗(code=%d)", -11, u"アップデート失敗(code=-11)"},
      {u"アップデート失敗(code=%d)", -26, u"アップデート失敗(code=-26)"},
      {u"code=%d", 0, u"code=0"},
      {u"code=%d", 7, u"code=7"},
      {u"%d", INT32_MIN, u"-2147483648"},
      {u"%d", INT32_MAX, u"2147483647"},
      {u"100%% done, code %d", -9, u"100% done, code -9"},
      {u"%%d", -9, u"%d"},           // an escaped percent sign, then a plain d
      {u"%%%d", -9, u"%-9"},
      {u"no placeholder", -11, u"no placeholder"},
      {u"", -11, u""},
      {u"%d and %d", -10, u"-10 and -10"},
      // What a hostile library might hold: left as it stands, read nothing, wrote nothing.
      {u"%s%n%x code=%d", -20, u"%s%n%x code=-20"},
      {u"%*d %08d %ld %", -1, u"%*d %08d %ld %"},
      {u"trailing %", 5, u"trailing %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFailureReport(c.format, c.code), c.text);
  }
}

TEST(FillPlaceholders, NumberedValuesAndEverythingElse) {
  const struct {
    std::u16string_view format;
    std::u16string_view text;
  } cases[] = {
      {u"%1 failed: %2", u"open failed: busy"},
      {u"%2に%1", u"busyにopen"},                      // a translation reorders them
      {u"only %2", u"only busy"},                      // or leaves one out
      {u"%1%1", u"openopen"},
      {u"%3 and %9", u"%3 and %9"},                    // numbers without a value stay
      {u"100%% %1", u"100% open"},
      {u"%%1", u"%1"},
      {u"%0 %s %n %d %", u"%0 %s %n %d %"},            // what a hostile library might hold
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FillPlaceholders(c.format, {u"open", u"busy"}), c.text);
  }
  // A value is inserted as it stands, never read as a format; the UTF-8 form does the same.
  EXPECT_EQ(FillPlaceholders(u"[%1] %2", {u"%2", u"x"}), u"[%2] x");
  EXPECT_EQ(FillPlaceholders(std::string_view("%1: 開けません: %2"), {"/dev/ttyACM0", "%1"}), "/dev/ttyACM0: 開けません: %1");
}

TEST(FormatWindowTitle, TitleVersionRegion) {
  EXPECT_EQ(FormatWindowTitle(u"Model A RFモジュール ファームウェアアップデート", u"2.10", u"EU"),
            u"Model A RFモジュール ファームウェアアップデート(2.10 EU)");
  EXPECT_EQ(FormatWindowTitle(u"", u"", u""), u"( )");
  // Values are copied, never read as formats.
  EXPECT_EQ(FormatWindowTitle(u"%s", u"%d", u"%n"), u"%s(%d %n)");
}

TEST(DecimalText, SignedDecimal) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(-1), u"-1");
  EXPECT_EQ(DecimalText(1000), u"1000");
  EXPECT_EQ(DecimalText(INT32_MIN), u"-2147483648");
}

}  // namespace
}  // namespace vlx
