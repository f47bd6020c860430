// The program's UTF-16 text as the history keeps and shows it (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// An unpaired surrogate (a file name that was not valid text) becomes U+FFFD: the history
// names it, it never opens it again.
std::string Utf8(std::u16string_view text);

// The history's UTF-8 (a problem's sentence, a stored text) as the program's text, for a window
// that shows it. A byte that does not belong to a valid sequence becomes U+FFFD.
std::u16string Utf16(std::string_view text);

}  // namespace vlx
