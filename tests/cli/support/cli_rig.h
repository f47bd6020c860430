// The whole command of vlx880gw-update in one process: files in memory, the simulated unit
// behind the port library, the fake clock, and standard output and error caught in strings.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/update_command.h"
#include "link/clock.h"
#include "link/port_library.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "tests/common/memory_program_files.h"
#include "update/program_files.h"

namespace vlx::cli_test {

inline constexpr char16_t kProgramFolder[] = u"/opt/vlx880gw/bin";

// A control file's text for a region and a block range.
std::string ControlText(const std::string& region, int first, int end);
// String `id` of the built-in (Japanese) string table, in UTF-8, as the command prints it
// when no resource library is used.
std::string BuiltInText(std::uint32_t id);
// A 32-block image whose blocks all have sums of their own.
std::vector<std::uint8_t> SampleImage(std::size_t blocks = 32);

struct CommandResult {
  int exit_status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> out_lines;
};

class CommandRig {
 public:
  // The update folder (--dir) and the sample files in it.
  static constexpr char kDir[] = "/srv/update";

  CommandRig();

  // Runs the command with `args` (without the program name).
  CommandResult Run(const std::vector<std::string>& args);
  // The `nth` open of the rig's life is refused, as for a port without permission.
  void RefuseOpen(std::uint32_t nth);

  FakeClock clock;
  test::MemoryProgramFiles files{kProgramFolder};
  sim::SimulatedUnit unit;
  // Opens count from 1 over the rig's life: 1 is the scan's test-open, 2 identification,
  // 3 the worker's.
  sim::SimPortLibrary ports{unit, clock};
  // Who holds a busy port, as the command is told.
  cli::PortHolderLookup holders;
  // What udev knows of a port's USB device, as the command is told.
  cli::UsbDetailsLookup usb_details;
  // Which device a name leads to, and the units beyond the search's table, as the command is told.
  cli::DeviceIdentityLookup device_identity;
  std::function<std::vector<std::string>()> devices_beyond_search;
  // The files as the command sees them; null: `files`.
  ProgramFiles* seen_files = nullptr;
  // Standard output fails every write (a full disk, /dev/full).
  bool out_fails = false;
};

}  // namespace vlx::cli_test
