// Turning the console's stop events (Ctrl-C, Ctrl-Break, the console window closed, logoff,
// shutdown) into a request to stop, for programs that must finish what they started before
// they stop (an update run of the command-line updater). The Windows form of
// platform/posix/stop_signals.h.
#pragma once

namespace vlx::win32 {

// Installs a console control handler (SetConsoleCtrlHandler) that only raises a flag and
// tells the system that the event is handled. When `notice` is given, the first event also
// writes it to standard error, so that the operator learns at once why the program goes on.
// The text must outlive the program's run (a literal). Closing the console window, logoff and
// shutdown end the process once the handler returns whatever it answers: the system gives a
// program no way to refuse them. False when the handler could not be installed.
bool InstallStopSignals(const char* notice = nullptr);

// True once a stop event has arrived.
bool StopRequested();

}  // namespace vlx::win32
