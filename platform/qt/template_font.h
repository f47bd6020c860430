// The font a dialog template names, found among the fonts installed here. The templates are
// written for a Windows desktop; their typefaces are mapped to installed look-alikes.
#pragma once

#include <QFont>
#include <QString>

#include "resources/dialog_template.h"

namespace vlx {

// The installed family that stands in for `typeface`: the Japanese UI faces ("MS UI Gothic"
// and its relatives) map to the IPA Gothic fonts, the generic dialog faces ("MS Shell Dlg")
// to the desktop's sans serif; a family that is installed is kept. Empty when nothing fits,
// meaning: keep the default font's family.
QString MapTypeface(const QString& typeface);

// The template's font (typeface, point size, weight, italic), or the application's font for a
// template without DS_SETFONT.
QFont FontForTemplate(const DialogTemplate& dialog);

// Message boxes use the application's font. Where the desktop's default font has no Japanese
// glyphs (a desktop without a Japanese setup), a Japanese line would be drawn in two fonts;
// the application's font then takes the family of `dialog_font` (when that one has them),
// keeping the desktop's size.
void CoverJapaneseInApplicationFont(const QFont& dialog_font);

}  // namespace vlx
