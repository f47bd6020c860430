/*
 * Maps the typefaces that dialog templates name to installed font families and builds the
 * template's QFont from the result. FontForTemplate consults MapTypeface only for a template with
 * DS_SETFONT. CoverJapaneseInApplicationFont can later lend a dialog font's family to the
 * application font.
 */
#include "platform/qt/template_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

#include "platform/qt/qt_text.h"

namespace vlx {
namespace {

// Returns the first family, in the given order, that the font database knows, or an empty string.
QString FirstInstalled(std::initializer_list<const char*> families) {
  for (const char* family : families) {
    const QString name = QString::fromLatin1(family);
    if (QFontDatabase::hasFamily(name)) return name;
  }
  return {};
}

// The comparison ignores case, so "ms ui gothic" matches "MS UI Gothic".
bool IsOneOf(const QString& typeface, std::initializer_list<const char16_t*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char16_t* name) {
    return typeface.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

QString MapTypeface(const QString& typeface) {
  // Proportional Japanese UI faces.
  if (IsOneOf(typeface, {u"MS UI Gothic", u"MS PGothic", u"ＭＳ Ｐゴシック", u"Meiryo",
                         u"Meiryo UI", u"メイリオ", u"Yu Gothic UI", u"Yu Gothic"})) {
    // Proportional faces prefer IPAPGothic and fixed-pitch faces prefer IPAGothic; each falls back
    // to the other, then to empty.
    return FirstInstalled({"IPAPGothic", "IPAGothic"});
  }
  // Fixed-pitch Japanese faces.
  if (IsOneOf(typeface, {u"MS Gothic", u"ＭＳ ゴシック"})) {
    return FirstInstalled({"IPAGothic", "IPAPGothic"});
  }
  // The dialog faces that stand for "the system's UI font".
  if (IsOneOf(typeface, {u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"Segoe UI",
                         u"Tahoma", u"System"})) {
    // An empty result makes FontForTemplate use the desktop's general font family.
    return {};
  }
  // Any other installed family is kept as named; an unknown or empty name gives empty.
  if (!typeface.isEmpty() && QFontDatabase::hasFamily(typeface)) return typeface;
  return {};
}

QFont FontForTemplate(const DialogTemplate& dialog) {
  QFont font = QApplication::font();
  if ((dialog.style & DS_SETFONT) == 0) return font;
  const QString family = MapTypeface(ToQString(dialog.typeface));
  if (!family.isEmpty()) {
    font.setFamilies(QStringList{family});
  } else {
    font.setFamilies(
        QStringList{QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
  }
  // A size or weight of zero or less keeps the application font's value.
  if (dialog.point_size > 0) font.setPointSize(dialog.point_size);
  if (dialog.weight > 0) {
    // The weight is clamped to 100..900 and cast straight to QFont::Weight, which uses that scale;
    // for example, 1000 becomes 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(dialog.weight, 100, 900)));
  }
  font.setItalic(dialog.italic);
  return font;
}

void CoverJapaneseInApplicationFont(const QFont& dialog_font) {
  const auto has_japanese = [](const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
  };
  QFont font = QApplication::font();
  // Nothing changes when the application font already covers Japanese, or when the dialog font
  // does not.
  if (has_japanese(QFontInfo(font).family())) return;
  const QString family = QFontInfo(dialog_font).family();
  if (!has_japanese(family)) return;
  font.setFamilies(QStringList{family});
  // Only the family is replaced, so the application font keeps its size.
  QApplication::setFont(font);
}

}  // namespace vlx
