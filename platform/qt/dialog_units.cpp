/*
 * Converts dialog units to pixels: base units come from the font's measured letter widths and line
 * height, and MulDiv scales each coordinate with rounding.
 */
#include "platform/qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>

#include <cstdint>

namespace vlx {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(font);
  // Example: if the 52 letters take 370 pixels, 370 / 26 = 14 per letter pair, and (14 + 1) / 2 =
  // 7 per letter.
  const int total = metrics.horizontalAdvance(kLetters);
  // Half-pixel rounding of the average over 26 letter pairs, as dialog managers do it.
  return {(total / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t divisor = denominator;
  // Both signs are flipped together, so the divisor is positive and the quotient keeps its sign.
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;
  }
  const std::int64_t half = divisor / 2;
  // Example: product -5, divisor 2, half 1 gives (-5 - 1) / 2 = -3, and 5 gives (5 + 1) / 2 = 3:
  // halves round away from zero.
  const std::int64_t rounded = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  return static_cast<int>(rounded);
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
  // Example: with units.x 7, x = 10 maps to 10 * 7 / 4 = 17.5, rounded to 18 pixels.
  return QRect(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
               MulDiv(cy, units.y, 8));
}

QSize MapDialogSize(const DialogBaseUnits& units, int cx, int cy) {
  return QSize(MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8));
}

}  // namespace vlx
