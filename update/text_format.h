// The two texts the program builds from a format. A format may come from a resource
// library, which is outside input: it is never handed to a printf-style function. Only the
// placeholders the program fills are replaced, and everything else stays as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vlx {

// The failure report from string 1003: every "%d" becomes `code` in signed decimal, "%%"
// becomes "%", and any other "%" sequence ("%s", "%n", a lone "%" at the end) is copied
// unchanged.
std::u16string FormatFailureReport(std::u16string_view format, std::int32_t code);

// The window title (and the first line of the version message): the format "%s(%s %s)"
// filled with title, version and region, i.e. title + "(" + version + " " + region + ")".
std::u16string FormatWindowTitle(std::u16string_view title, std::u16string_view version,
                                 std::u16string_view region);

// A text of the string table with its placeholders filled: "%1" to "%9" become the first to
// ninth of `values` (a translation may put them in any order, or leave one out), "%%" becomes
// "%", and any other "%" sequence, or a number with no value, is copied unchanged. The values
// are inserted as they stand, never read as formats themselves. In UTF-16 for the window
// texts, in UTF-8 for the terminal's.
std::u16string FillPlaceholders(std::u16string_view format, std::initializer_list<std::u16string_view> values);
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> values);

// `value` in signed decimal, as UTF-16.
std::u16string DecimalText(std::int32_t value);

}  // namespace vlx
