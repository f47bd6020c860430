// The user's language for messages on Windows.
#pragma once

#include <string>

namespace vlx::win32 {

// The first non-empty value of LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as on Linux (shells
// that bring those along set them for their programs, and a test can choose the language that
// way); else the user's display language as the system names it ("ja-JP", "en-US"); empty
// when neither is known.
std::string UserLanguage();

}  // namespace vlx::win32
