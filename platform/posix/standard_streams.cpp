#include "platform/posix/standard_streams.h"

#include <unistd.h>

namespace vlx::posix {

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

}  // namespace vlx::posix
