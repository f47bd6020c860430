// The command line of vlx880gw-sim: what can be set, how it is parsed, and how it is applied
// to the simulated unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace CLI {
class App;
}

namespace vlx::sim {

class SimulatedUnit;

inline constexpr std::int32_t kToolFlashWriteMs = 15;
// Most units one simulator serves (each takes a pseudo-terminal and a thread).
inline constexpr std::uint32_t kMaxUnits = 64;

struct SimOptions {
  std::string region;          // empty: keep the serial number's own top bits
  std::string serial;          // empty: the default serial number
  std::string boot_flag = "0";
  std::string boot_flag_status = "0";
  std::string flash_file;
  std::int32_t flash_write_ms = kToolFlashWriteMs;
  std::string line_speed = "on";
  std::vector<std::string> faults;
  std::uint32_t sessions = 0;
  std::string transcript;
  std::string state;           // rewritten with the unit's state at the end of every session
  std::string link;
  bool verbose = false;
  std::uint32_t units = 1;     // --units: how many units, each on its own pseudo-terminal
};

// The options of unit `unit` (1..options.units) of several: --serial, --region and
// --boot-flag may list one value per unit ("EU,EU,US"), a single value serves them all; a
// single or default serial number is counted up from unit to unit so that each unit has its
// own; faults naming another unit (unit=N) are left out; --transcript, --state and --link get
// ".N" appended. With one unit the options are returned unchanged. Returns an error text in
// `error` when a list does not fit the count of units, when the counted serial numbers would
// leave the first one's region (the top four bits) or 32 bits, or when a fault names a unit
// that is not served (with one unit as with several).
SimOptions OptionsForUnit(const SimOptions& options, std::uint32_t unit, std::string& error);

// Declares every option of the tool on `app`, bound to `options`, with the help text.
void AddOptions(CLI::App& app, SimOptions& options);

// US 3, EU 4, JP 1, or a code 0 to 15 (decimal or 0x-hex).
std::optional<std::uint8_t> ParseRegion(std::string_view text);

// Applies `options` to `unit` (faults parsed, settings checked); `flash` is the content of
// --flash (empty when none). Returns an error text, empty when all is well.
std::string Configure(const SimOptions& options, const std::vector<std::uint8_t>& flash,
                      SimulatedUnit& unit);

// The settings as the transcript records them.
nlohmann::ordered_json SettingsJson(const SimOptions& options, const SimulatedUnit& unit);

}  // namespace vlx::sim
