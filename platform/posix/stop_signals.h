// Turning SIGINT and SIGTERM into a request to stop, for long-running programs whose loops
// look at a flag between short waits (the simulated unit's server), or that must finish what
// they started before they stop (an update run of the command-line updater).
#pragma once

namespace vlx::posix {

// Installs handlers for SIGINT and SIGTERM that only raise a flag. Blocking calls are not
// restarted after the signal, so a wait in progress returns early. When `notice` is given,
// the first such signal also writes it to standard error, so that the operator learns at
// once why the program goes on. The text must outlive the program's run (a literal). False
// when a handler could not be installed.
bool InstallStopSignals(const char* notice = nullptr);

// True once SIGINT or SIGTERM has arrived.
bool StopRequested();

// The signal that asked to stop (SIGINT or SIGTERM), or 0.
int StopSignal();

}  // namespace vlx::posix
