// The process's standard streams on Windows: whether output goes to a console (so that a
// program can redraw a progress line there and write plain lines to a file or a pipe), and
// a console that shows the program's UTF-8 output as the text it is.
#pragma once

namespace vlx::win32 {

enum class StandardStream { kOutput, kError };

// True when the stream is a console window that takes the escape sequences a progress
// display redraws itself with. The first call for a console turns its virtual terminal
// processing on (a classic console window would otherwise print "<ESC>[3A" and let the lines
// pile up); a console that refuses it (before Windows 10) counts as no terminal, so that the
// program writes plain lines there. A file, a pipe or nothing: false.
bool IsTerminal(StandardStream stream);

// Windows ends no process for writing to a pipe whose reader has gone: the write just fails.
// Nothing to change, so always true; here so that the programs' start-up reads the same on
// both systems.
bool IgnoreBrokenPipes();

// Switches the console's output code page to UTF-8 for as long as the program runs, so that
// the UTF-8 bytes the program writes (Japanese texts included) appear as characters, and puts
// the previous code page back when the program ends. A program without a console, or whose
// output goes to a file or a pipe, writes the same UTF-8 bytes. False when the console
// refused the code page.
bool UseUtf8Console();

}  // namespace vlx::win32
