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
};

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
