#include "platform/posix/standard_streams.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vlx::posix {

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

int TerminalRows(StandardStream stream) {
  struct winsize size {};
  if (ioctl(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

int TerminalColumns(StandardStream stream) {
  struct winsize size {};
  if (ioctl(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool IgnoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGPIPE, &action, nullptr) == 0;
}

}  // namespace vlx::posix
