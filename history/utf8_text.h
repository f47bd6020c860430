// The program's UTF-16 text as the history keeps and shows it (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// An unpaired surrogate (a file name that was not valid text) becomes U+FFFD: the history
// names it, it never opens it again.
std::string Utf8(std::u16string_view text);

}  // namespace vlx
