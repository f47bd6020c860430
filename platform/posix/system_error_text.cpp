#include "platform/posix/system_error_text.h"

#include <cstring>

namespace vlx::posix {

std::string SystemErrorText(int error) {
  char buffer[256] = {};
  // The GNU strerror_r returns its text (in `buffer` or a static string), never fails.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return "error " + std::to_string(error);
  return text;
}

}  // namespace vlx::posix
