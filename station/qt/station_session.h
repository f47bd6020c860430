// A whole session of the production station over Qt: the station's core on the update folder,
// the system's monitor of plugged-in units serviced on the window's thread without blocking,
// the window until it is closed, and a stop request (a stop signal) that closes it. Said on
// the session's log: the history's problems, and, when a stop comes while units are updated,
// that their runs end first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_setup.h"
#include "resources/resource_module.h"
#include "station/station_core.h"

namespace vlx {

struct StationSessionInput {
  StationServices services;
  HistorySetup& history;
  StationOptions options;
  const ResourceModule& report_texts;  // the language of a unit's report
  // When no device is named: the system is watched for units (udev); otherwise the named
  // devices are the units (a simulator's pseudo-terminals, a port no USB identifier marks).
  std::function<bool()> stop_requested;          // polled: a stop signal arrived
  std::function<void(std::u16string_view)> log;  // a sentence for the session's log
};

// Runs the session in the running QApplication until the window is closed and every unit's run
// has ended; returns the exit status (0, also when the folder could not be used: its box said
// why).
int RunStationSession(const StationSessionInput& input);

}  // namespace vlx
