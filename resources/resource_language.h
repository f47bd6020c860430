// The user's language and the resources that go with it: the English resource library for
// every language but Japanese, which the built-in resources carry. The start-up that both
// programs share (platform/posix/program_setup.h) applies it.
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// True when `language` names Japanese: "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP@x" and the
// like. A list in the form of LANGUAGE ("ja:en") is judged by its first entry. Empty, "C",
// "POSIX" and every other language are not Japanese.
bool IsJapaneseLanguage(std::string_view language);

// Path of the installed English resource library for a program in `program_folder`
// (share/vlx880gw/en/VLX880GW_Ostrevin.dll, reached from the program's bin/ folder; the
// build tree has it at the same place).
std::u16string EnglishLibraryPath(std::u16string_view program_folder);

}  // namespace vlx
