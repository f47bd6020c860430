// The process's standard streams: whether output goes to a terminal (so that a program can
// redraw a progress line there and write plain lines to a file or a pipe), and keeping a
// closed reader of the output from ending the process.
#pragma once

namespace vlx::posix {

enum class StandardStream { kOutput, kError };

bool IsTerminal(StandardStream stream);

// The height in lines of the terminal behind `stream`; 0 when it is no terminal or does not
// tell.
int TerminalRows(StandardStream stream);
// Its width in columns; 0 when it is no terminal or does not tell.
int TerminalColumns(StandardStream stream);

// A write to a pipe whose reader has gone (`vlx880gw-update | head -1`) then fails instead of
// killing the process with SIGPIPE, so that work under way (a firmware update) is finished.
// False when the disposition could not be changed.
bool IgnoreBrokenPipes();

}  // namespace vlx::posix
