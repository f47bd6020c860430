// UTF-8 (the system's file names and terminals) to and from UTF-16 (the program's text).
//
// Linux file names are bytes and need not be valid UTF-8. So that such a name still leads
// back to the same file, a byte that is not part of a valid UTF-8 sequence becomes the lone
// surrogate U+DC80 + byte (U+DC80..U+DCFF), and the way back turns exactly these lone
// surrogates into their byte again. Valid text therefore makes the round trip unchanged in
// both directions, and no input can make either conversion fail.
#pragma once

#include <string>
#include <string_view>

namespace vlx::posix {

// Overlong forms, encoded surrogates, values above U+10FFFF and cut-off sequences count as
// invalid bytes, each kept as described above.
std::u16string Utf8ToUtf16(std::string_view text);

// A lone surrogate U+DC80..U+DCFF becomes its byte; any other unpaired surrogate becomes
// U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace vlx::posix
