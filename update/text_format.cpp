#include "update/text_format.h"

namespace vlx {
namespace {

template <typename Char>
std::basic_string<Char> Fill(std::basic_string_view<Char> format,
                             std::initializer_list<std::basic_string_view<Char>> values) {
  std::basic_string<Char> out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == Char('%') && i + 1 < format.size()) {
      const Char next = format[i + 1];
      if (next == Char('%')) {
        out += Char('%');
        ++i;
        continue;
      }
      if (next >= Char('1') && next <= Char('9')) {
        const std::size_t index = static_cast<std::size_t>(next - Char('1'));
        if (index < values.size()) {
          out += *(values.begin() + index);
          ++i;
          continue;
        }
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace

std::u16string FillPlaceholders(std::u16string_view format, std::initializer_list<std::u16string_view> values) {
  return Fill(format, values);
}

std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> values) {
  return Fill(format, values);
}

std::u16string DecimalText(std::int32_t value) {
  // Widened first, so that the most negative value has a magnitude too.
  const std::int64_t wide = value;
  std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10u));
    magnitude /= 10u;
  } while (magnitude != 0);
  if (value < 0) digits.insert(digits.begin(), u'-');
  return digits;
}

std::u16string FormatFailureReport(std::u16string_view format, std::int32_t code) {
  std::u16string out;
  out.reserve(format.size() + 12);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u'd') {
        out += DecimalText(code);
        ++i;
        continue;
      }
      if (format[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::u16string FormatWindowTitle(std::u16string_view title, std::u16string_view version,
                                 std::u16string_view region) {
  std::u16string out;
  out.reserve(title.size() + version.size() + region.size() + 3);
  out += title;
  out += u'(';
  out += version;
  out += u' ';
  out += region;
  out += u')';
  return out;
}

}  // namespace vlx
