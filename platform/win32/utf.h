// UTF-8 (console output, files, the command line as the programs pass it on) to and from
// UTF-16 (the program's text, and Windows's own form of every file name).
//
// Windows names files in UTF-16, so unlike on Linux no byte of a name has to survive the
// trip: the conversions are the system's (MultiByteToWideChar and WideCharToMultiByte with
// CP_UTF8), and whatever is not valid in the source becomes U+FFFD. No input makes either
// conversion fail.
#pragma once

#include <string>
#include <string_view>

namespace vlx::win32 {

std::u16string Utf8ToUtf16(std::string_view text);

std::string Utf16ToUtf8(std::u16string_view text);

// The same text as the wide characters of the Windows calls (UTF-16 in both).
std::wstring ToWide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

}  // namespace vlx::win32
