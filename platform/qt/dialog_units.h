// Dialog units and the pixels they stand for. A template measures its controls in dialog
// units: a quarter of the font's average character width horizontally and an eighth of its
// height vertically, so that a dialog keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vlx {

struct DialogBaseUnits {
  int x = 0;  // average width of a letter, in pixels
  int y = 0;  // height of a line, in pixels
};

// The base units of `font`: the average width of the 52 ASCII letters, rounded to the nearest
// pixel, and the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// number * numerator / denominator with 64-bit intermediate, rounded half away from zero;
// -1 when `denominator` is 0.
int MulDiv(int number, int numerator, int denominator);

// A control's rectangle in pixels; position and size are mapped each on its own.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);
QSize MapDialogSize(const DialogBaseUnits& units, int cx, int cy);

}  // namespace vlx
