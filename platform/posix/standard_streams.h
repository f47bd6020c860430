// Whether the process's standard output or standard error is a terminal, so that a program
// can redraw a progress line there and write plain lines to a file or a pipe.
#pragma once

namespace vlx::posix {

enum class StandardStream { kOutput, kError };

bool IsTerminal(StandardStream stream);

}  // namespace vlx::posix
