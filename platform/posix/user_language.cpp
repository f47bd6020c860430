/*
 * Returns the first non-empty value among four locale variables; a variable that is set but empty
 * is skipped like an unset one.
 */
#include "platform/posix/user_language.h"

#include <cstdlib>

namespace vlx::posix {

std::string UserLanguage() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace vlx::posix
