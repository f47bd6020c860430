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

// What a stop signal does.
enum class StopSignalMode {
  // Only raises a flag, always: for programs whose loops look at it.
  kFlagOnly,
  // Raises the flag while an update sequence is under way (update/run_under_way.h), so that
  // the run finishes and reports; at any other time ends the process at once, as the
  // signal's default would.
  kEndUnlessRunUnderWay,
};

// Installs handlers for the stop signals. Blocking calls are not restarted after a signal
// that only raised the flag, so a wait in progress returns early. When `notice` is given,
// the first such signal also writes it to standard error, so that the operator learns at
// once why the program goes on. The text must outlive the program's run (a literal). False
// when a handler could not be installed.
bool InstallStopSignals(const char* notice = nullptr, StopSignalMode mode = StopSignalMode::kFlagOnly);

// True once a stop signal has arrived.
bool StopRequested();

// The last stop signal that arrived, or 0.
int StopSignal();

}  // namespace vlx::posix
