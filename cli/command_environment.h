// What every command of vlx880gw-update is given of the machine: files, clock, streams, ports
// and the system's look-ups, passed in so that each command can run against in-memory files
// and a simulated unit. The commands (update_command.h dispatches them) include this; none of
// them includes the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/open_remedy.h"
#include "cli/progress_renderer.h"
#include "history/history_record.h"
#include "link/clock.h"
#include "link/port_library.h"
#include "update/program_files.h"

namespace vlx::cli {

// What the system knows of the USB device behind a port (udev, on Linux); empty
// fields where it knows nothing.
struct UsbDetails {
  std::string serial;
  std::string bus_path;
};
using UsbDetailsLookup = std::function<UsbDetails(std::string_view device)>;
// Which device a path leads to (native::DeviceIdentity): two spellings of one device give the
// same identity; nothing when the system cannot tell.
using DeviceIdentityLookup = std::function<std::optional<std::string>(const std::string& device)>;

struct CommandEnvironment {
  ProgramFiles& files;
  Clock& clock;
  std::ostream& out;
  std::ostream& err;
  ProgressRenderer::Mode progress_mode = ProgressRenderer::Mode::kPlain;
  // The port library of the run (a device named with --port opens through it as well), asked
  // for only when a run needs the ports; whoever supplies it keeps it beyond the command.
  std::function<PortLibrary&()> ports;
  // The user's language (native::UserLanguage); it chooses between the English and
  // the built-in Japanese texts when no resource library lies beside the program.
  std::string user_language = {};
  // Who holds a port that is in use (native::FindPortHolders); empty: nobody is named.
  PortHolderLookup port_holders = {};
  // For --list, --identify and the runs' history records; empty: no USB details are known.
  UsbDetailsLookup usb_details = {};
  // Tells apart the devices named with --port; empty: by their spelling alone.
  DeviceIdentityLookup device_identity = {};
  // The devices of units that the port library's search cannot number (beyond its table),
  // for --all and --list; empty: none.
  std::function<std::vector<std::string>()> devices_beyond_search = {};
  // Height of the terminal that shows the progress, in lines, and its width in columns (0:
  // unknown).
  int terminal_rows = 0;
  int terminal_columns = 0;
  // The update history file when no --history-db names one (native::DefaultHistoryPath);
  // empty: the runs keep no history unless --history-db names a file.
  std::string history_path = {};
  // The settings files that may name the factory database, the least important first
  // (FactorySettingsPaths); empty: none.
  std::vector<std::string> factory_settings_paths = {};
  // Who makes the runs (host and user names), for their records; the program's name and
  // version are the command's own.
  HistoryOrigin history_origin = {};
  // Milliseconds since 1970-01-01 UTC, for the records' time; empty: the system's clock.
  std::function<std::int64_t()> unix_ms = {};
};

}  // namespace vlx::cli
