// The user's language for messages, as the environment names it.
#pragma once

#include <string>

namespace vlx::posix {

// The first non-empty value of LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order (a
// LANGUAGE list such as "ja:en" is returned whole); empty when none is set.
std::string UserLanguage();

}  // namespace vlx::posix
