// Turning SIGINT and SIGTERM into a request to stop, for long-running programs whose loops
// look at a flag between short waits (the simulated unit's server).
#pragma once

namespace vlx::posix {

// Installs handlers for SIGINT and SIGTERM that only raise a flag. Blocking calls are not
// restarted after the signal, so a wait in progress returns early. False when a handler
// could not be installed.
bool InstallStopSignals();

// Ignores SIGPIPE, so that a program whose reader went away (a script that read the first
// line of its output and closed the pipe) fails that write instead of dying unannounced.
bool IgnoreBrokenPipe();

// True once SIGINT or SIGTERM has arrived.
bool StopRequested();

// The signal that asked to stop (SIGINT or SIGTERM), or 0.
int StopSignal();

}  // namespace vlx::posix
