// A whole session of the production station: the update folder checked as the single-unit
// dialog checks it, the image read once, the engine, the system's monitor of plugged-in units
// serviced on the window's thread without blocking, the history record of every run, and the
// window until it is closed.
#pragma once

#include <string>
#include <vector>

#include "history/history_recorder.h"
#include "link/clock.h"
#include "link/port_library.h"
#include "resources/resource_module.h"
#include "update/operator_messages.h"
#include "update/program_files.h"

namespace vlx {

struct StationSessionInput {
  PortLibrary& ports;
  Clock& clock;
  ProgramFiles& files;
  OperatorMessages& messages;  // texts, and the boxes of a folder that cannot be used
  HistoryRecorder& recorder;
  HistoryOrigin origin;  // who makes the runs (`station` is set by the session)
  const ResourceModule& report_texts;  // the language of a unit's report
  std::u16string folder;
  // Devices the operator named: they are the units, present from the start, and the system is
  // not watched (a simulator's pseudo-terminals, a port no USB identifier marks).
  std::vector<std::string> named_ports;
  bool automatic = true;
};

// Runs the session in the running QApplication until the window is closed and every unit's run
// has ended; returns the exit status (0, also when the folder could not be used: its box said
// why).
int RunStationSession(const StationSessionInput& input);

}  // namespace vlx
