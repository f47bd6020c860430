// Turning the stop signals (SIGINT, SIGTERM, SIGHUP and every other signal whose default
// would end the process, StopSignalNumbers) into a request to stop, for long-running programs whose loops
// look at a flag between short waits (the simulated unit's server), or that must finish what
// they started before they stop (an update run of the command-line updater).
#pragma once

#include <vector>

namespace vlx::posix {

// The signals treated as a request to stop: each one that can be caught and whose default
// action ends the process, except those that report a fault of the process itself.
std::vector<int> StopSignalNumbers();

// Installs handlers for the stop signals that only raise a flag. Blocking calls are not
// restarted after the signal, so a wait in progress returns early. When `notice` is given,
// the first such signal also writes it to standard error, so that the operator learns at
// once why the program goes on. The text must outlive the program's run (a literal). False
// when a handler could not be installed.
bool InstallStopSignals(const char* notice = nullptr);

// True once a stop signal has arrived.
bool StopRequested();

// The last stop signal that arrived, or 0.
int StopSignal();

}  // namespace vlx::posix
