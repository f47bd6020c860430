// The two texts the program builds from a format. A format may come from a resource
// library, which is outside input: it is never handed to a printf-style function. Only the
// placeholders the program fills are replaced, and everything else stays as it stands.
#pragma once

#include <cstdint>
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

// `value` in signed decimal, as UTF-16.
std::u16string DecimalText(std::int32_t value);

}  // namespace vlx
