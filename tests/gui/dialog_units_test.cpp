// Dialog units, and the fonts that stand in for the templates' typefaces.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "platform/qt/dialog_units.h"
#include "platform/qt/template_font.h"
#include "support/qt_environment.h"
#include "support/test_resources.h"

namespace vlx {
namespace {

TEST(MulDivTest, RoundsHalfAwayFromZeroWithoutOverflow) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {7, 6, 4, 11},     // 10.5
      {-7, 6, 4, -11},   // -10.5
      {5, 13, 8, 8},     // 8.125
      {3, 13, 8, 5},     // 4.875
      {231, 7, -4, -404},  // negative denominator: -404.25
      {12, 0, 4, 0},
      {12, 5, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
  // The intermediate product is 64 bits wide: no overflow before the division.
  EXPECT_EQ(MulDiv(1'000'000, 1'000'000, 1'000'000), 1'000'000);
}

TEST(MapDialogRectTest, MapsPositionAndSizeEachOnItsOwn) {
  const DialogBaseUnits units{7, 15};
  // 7*7/4 = 12.25, 7*15/8 = 13.125, 70*7/4 = 122.5, 27*15/8 = 50.625
  EXPECT_EQ(MapDialogRect(units, 7, 7, 70, 27), QRect(12, 13, 123, 51));
  EXPECT_EQ(MapDialogSize(units, 231, 112), QSize(404, 210));
}

TEST(BaseUnitsTest, FollowTheFontSize) {
  QFont small = QApplication::font();
  small.setPointSize(9);
  QFont large = small;
  large.setPointSize(18);
  const DialogBaseUnits a = BaseUnitsOf(small);
  const DialogBaseUnits b = BaseUnitsOf(large);
  EXPECT_GT(a.x, 0);
  EXPECT_GT(a.y, a.x);  // a line is taller than a letter is wide
  EXPECT_NEAR(b.x, 2 * a.x, 2);
  EXPECT_NEAR(b.y, 2 * a.y, 3);
}

TEST(TemplateFontTest, MapsTheJapaneseUiFaceToAnInstalledGothic) {
  if (!QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
  }
  EXPECT_EQ(MapTypeface(QStringLiteral("MS UI Gothic")), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(MapTypeface(QStringLiteral("ms ui gothic")), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(MapTypeface(QStringLiteral("MS Gothic")), QStringLiteral("IPAGothic"));
  // The generic dialog faces and unknown ones keep the desktop's font.
  EXPECT_EQ(MapTypeface(QStringLiteral("MS Shell Dlg")), QString());
  EXPECT_EQ(MapTypeface(QStringLiteral("No Such Face 123")), QString());
  // An installed family is used as it is.
  EXPECT_EQ(MapTypeface(QStringLiteral("IPAGothic")), QStringLiteral("IPAGothic"));

  const QFont font = FontForTemplate(gui_test::MakeDialog(100, 50, 0));
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(font.pointSize(), 9);
}

TEST(TemplateFontTest, TakesSizeWeightAndItalicFromTheTemplate) {
  DialogTemplate dialog = gui_test::MakeDialog(100, 50, 0);
  dialog.point_size = 12;
  dialog.weight = 700;
  dialog.italic = true;
  const QFont font = FontForTemplate(dialog);
  EXPECT_EQ(font.pointSize(), 12);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());

  dialog.style &= ~DS_SETFONT;  // no font in the template: the desktop's font
  EXPECT_EQ(FontForTemplate(dialog), QApplication::font());
}

}  // namespace
}  // namespace vlx
