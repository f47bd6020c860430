// Turning SIGINT and SIGTERM into a request to stop, for long-running programs whose loops
// look at a flag between short waits (the simulated unit's server).
#pragma once

namespace vlx::posix {

// Installs handlers for SIGINT and SIGTERM that only raise a flag. Blocking calls are not
// restarted after the signal, so a wait in progress returns early. False when a handler
// could not be installed.
bool InstallStopSignals();

// True once SIGINT or SIGTERM has arrived.
bool StopRequested();

// The signal that asked to stop (SIGINT or SIGTERM), or 0.
int StopSignal();

}  // namespace vlx::posix
