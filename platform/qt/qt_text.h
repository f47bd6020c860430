// Conversions between the program's UTF-16 strings and Qt's, at the edge of the window layer.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vlx {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) { return text.toStdU16String(); }

}  // namespace vlx
