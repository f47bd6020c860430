/*
 * Defines the simulator's command line and turns it into settings for one simulated unit.
 * AddOptions binds every option to a SimOptions, mostly as plain text, so most values are checked
 * only later. OptionsForUnit then derives each served unit's own copy: one value picked from
 * per-unit lists, a counted-up serial number, only the faults meant for that unit, and suffixed
 * file paths. Configure parses that copy, applies it to a SimulatedUnit and returns the first
 * error text. SettingsJson records the applied settings for the transcript.
 */
#include "sim/tool/sim_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "sim/base_unit.h"
#include "sim/hex_text.h"
#include "sim/simulated_unit.h"

#ifndef VLX_VERSION
#error "VLX_VERSION must be defined by the build"
#endif

namespace vlx::sim {
namespace {

constexpr char kDescription[] =
    "Simulated VLX880GW base unit with its RF module, served on a pseudo-terminal.\n"
    "Prints the device path on its first line; point the updater at it (--port PATH).\n"
    "Serves one connection after another until stopped (Ctrl-C, SIGTERM) or --sessions N.\n"
    "A connection that carries requests is a session; the unit's modes reset between\n"
    "sessions, its flash and boot flag stay. After a 'vanish' fault the device comes back\n"
    "on a new pseudo-terminal: its path is printed as a further line (and --link follows).";

constexpr char kFooter[] = R"(Fault syntax (--fault, may be given many times; items joined by ':'):
  selectors, all given must match (none: every exchange):
    exchange=N        the N-th request since the start (counted from 1, over all sessions)
    session=N         only in the N-th session
    cmd=NAME|0xHH     or the bare NAME: serial, update-mode, pass-through, closing,
                      test-mode, flash-write, flash-end, boot-flag, write, verify, boot-swap;
                      a code matches a base unit command or a pass-through's inner command
    block=N           flash block (sub byte) of a write or verify
    times=N           only the first N matching exchanges
    unit=N            only on unit N of --units (default: every unit)
  actions (at least one; several combine):
    no-answer                 nothing comes back; the request is not carried out
    status=0xHH               outer status 0x09, 0x0F, 0x15 or any value; not carried out
    inner-status[=0xHH]       RF module refuses (default 0x15) in a good outer answer;
                              not carried out
    bad-sum                   wrong sum
    wrong-command[=0xHH]      other command byte (default: top bit flipped)
    short[=K]                 last K bytes missing (default 3)
    long-length[=N]           length field N more than the data (default 16)
    noise[=N]                 N noise bytes before the start byte (default 4)
    vanish[=K]                device vanishes after K answer bytes (default half): the
                              pseudo-terminal closes a second later, a new one appears
    oversize[=N]              answer data (inner data for pass-through) N bytes (default 3000)
    undersize[=N]             the same, N bytes (default 8): e.g. a short serial number answer

Examples:
  vlx880gw-sim --make-sample ~/vlx880gw-sample US 8 10
  vlx880gw-sim --link /tmp/vlx --region US
  vlx880gw-sim --sessions 2 --transcript run.json --line-speed off
  vlx880gw-sim --fault 'verify:block=8:status=0x15' --fault 'exchange=5:no-answer'
  vlx880gw-sim --fault 'write:block=9:inner-status' --boot-flag 1 --flash old.bin
  vlx880gw-sim --fault 'serial:undersize=20' --fault 'boot-flag:oversize=3000'
  vlx880gw-sim --fault 'write:block=12:vanish' --link /tmp/vlx -v
  vlx880gw-sim --units 4 --region EU,EU,US,EU --fault 'unit=2:verify:block=9:status=0x15'

Exit status: 0 stopped by SIGINT/SIGTERM or after --sessions; 2 refused arguments;
3 no pseudo-terminal, or --link refused; 4 the transcript could not be written;
5 the sample folder could not be written.)";

}  // namespace

// Region, serial number and boot flag stay strings here because with --units they may hold comma
// lists; OptionsForUnit splits them and Configure parses them. Only --flash-write-ms, --line-speed
// and --units are checked by CLI11 at parse time, and capture_default_str makes the help show the
// SimOptions defaults.
void AddOptions(CLI::App& app, SimOptions& options) {
  app.description(kDescription);
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("vlx880gw-sim ") + VLX_VERSION);
  app.add_option("--region", options.region,
                 "Region of the unit: US, EU, JP or a code 0-15 (top four bits of the serial "
                 "number; US 3, EU 4, JP 1). Default: that of the serial number (EU)")
      ->type_name("US|EU|JP|CODE");
  app.add_option("--serial", options.serial,
                 "Serial number, 32 bits, decimal or 0x-hex (default " +
                     HexValue(kDefaultSerialNumber, 8) + "); --region replaces its top four bits")
      ->type_name("NUM");
  app.add_option("--boot-flag", options.boot_flag,
                 "Boot flag 0-255: 0 = bank 0 (blocks 0-3) is written next, bank 1 active; "
                 "other values the reverse")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--boot-flag-status", options.boot_flag_status,
                 "Data byte 2 of the boot flag answer; 0 marks the flag valid")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--flash", options.flash_file,
                 "File whose first 32768 bytes are the flash's content at start (default: erased, 0xFF)")
      ->type_name("FILE");
  // CLI::Range rejects values outside 0 to 60000 ms while parsing, before any unit is configured.
  app.add_option("--flash-write-ms", options.flash_write_ms, "Time to program one 1024-byte block, in ms")
      ->type_name("MS")
      ->check(CLI::Range(0, 60000))
      ->capture_default_str();
  app.add_option("--line-speed", options.line_speed,
                 "Emulate 19200 baud 8N1 on the PC link and the internal link: on or off")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();
  // Each --fault adds one text; the texts are parsed only in OptionsForUnit and Configure, so a
  // malformed one is reported there rather than by CLI11.
  app.add_option("--fault", options.faults, "Inject a fault (syntax below); repeatable")->type_name("FAULT");
  app.add_option("--sessions", options.sessions, "Stop after N sessions (0: serve until stopped)")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--transcript", options.transcript,
                 "On exit, write the transcript and the final state to FILE as JSON")
      ->type_name("FILE");
  app.add_option("--state", options.state,
                 "Write the unit's state (as the transcript's final_state) to FILE at the end of\n"
                 "every session: what the module keeps when an updater is cut off")
      ->type_name("FILE");
  app.add_option("--link", options.link,
                 "Keep a symbolic link at PATH to the current device (never replaces anything "
                 "but a symbolic link; removed on exit)")
      ->type_name("PATH");
  app.add_flag("-v,--verbose", options.verbose, "Log every exchange on standard error");
  // The range refuses 0 and anything above kMaxUnits; the default of 1 means a single unit whose
  // options pass through OptionsForUnit unchanged.
  app.add_option("--units", options.units,
                 "Serve N units at once, each on its own pseudo-terminal (one device path per\n"
                 "line at start, in unit order). --serial, --region and --boot-flag take one value\n"
                 "or a comma-separated value per unit; serial numbers count up from unit to unit;\n"
                 "a fault applies to every unit unless it names one (unit=N); --transcript,\n"
                 "--state and --link get .N appended for unit N")
      ->type_name("N")
      ->check(CLI::Range(1u, kMaxUnits))
      ->capture_default_str();
}

namespace {

// A serial number's top four bits are its region code.
constexpr unsigned kRegionShift = 28;

// The value of `unit` in a list of one value per unit, or the one value for all; nullopt when
// the list has another length.
std::optional<std::string> PickForUnit(const std::string& text, std::uint32_t unit, std::uint32_t units) {
  // Splits on every comma with no trimming, so empty text gives one empty value and 'EU,' gives
  // two, the second empty. Example: 'EU,EU,US' with 3 units and unit 3 gives 'US'; 'EU' gives 'EU'
  // to every unit; 'EU,US' with 3 units gives nullopt.
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    values.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() == 1) return values.front();
  if (values.size() != units) return std::nullopt;
  // unit counts from 1; the caller keeps it within 1..units, as no bound is checked here.
  return values[unit - 1];
}

}  // namespace

// Error texts are written only while `error` is still empty, so the first problem found is the one
// reported; the options are still filled in and returned after an error. Fault texts that do not
// parse are skipped in the unit check and left for Configure to report.
SimOptions OptionsForUnit(const SimOptions& options, std::uint32_t unit, std::string& error) {
  // A fault for a unit that is not served is refused whatever the count, one unit included.
  const std::uint32_t served = std::max<std::uint32_t>(options.units, 1);
  for (const std::string& text : options.faults) {
    const FaultParseResult parsed = ParseFault(text);
    // A fault without unit= applies to every unit and is never refused here.
    if (parsed.fault && parsed.fault->unit && *parsed.fault->unit > served && error.empty()) {
      error = "--fault: '" + text + "' names unit " + std::to_string(*parsed.fault->unit) + ", but only " +
              std::to_string(served) + (served == 1 ? " unit is" : " units are") + " served";
    }
  }
  // With one unit nothing is picked or counted: lists, serial number and paths pass through as
  // given, and only the unit check above has run.
  if (options.units <= 1) return options;
  SimOptions own = options;
  own.units = 1;
  // Empty options stay empty so that Configure keeps its defaults; a list that does not fit the
  // count yields an empty string together with the error.
  const auto pick = [&](const std::string& text, const char* name) -> std::string {
    if (text.empty()) return text;
    const std::optional<std::string> value = PickForUnit(text, unit, options.units);
    if (!value && error.empty()) {
      error = std::string(name) + ": '" + text + "' lists neither one value nor one per unit (" +
              std::to_string(options.units) + ")";
    }
    return value.value_or(std::string());
  };
  own.region = pick(options.region, "--region");
  own.boot_flag = pick(options.boot_flag, "--boot-flag");
  const std::string serial = pick(options.serial, "--serial");
  // Whether to count up depends on a comma in the original text, not on what pick returned: a
  // per-unit list is used exactly as given.
  const bool listed = options.serial.find(',') != std::string::npos;
  if (!listed) {
    // One number for all: each unit its own, counted up from it.
    const auto base = serial.empty() ? std::optional<std::uint64_t>(kDefaultSerialNumber)
                                     : ParseUnsigned(serial, 0, 0xFFFFFFFFu);
    // Example: --serial 0x40000010 with 3 units gives unit 1 0x40000010, unit 2 0x40000011 and
    // unit 3 0x40000012. Text that does not parse is passed on unchanged so that Configure reports
    // it.
    own.serial = base ? HexValue(static_cast<std::uint32_t>(*base + unit - 1), 8) : serial;
    // The top four bits are the region: counting must neither change them nor run past 32 bits.
    const std::uint64_t last = base ? *base + options.units - 1 : 0;
    // last is the highest unit's number, held in 64 bits so that running past 0xFFFFFFFF can be
    // seen. Example: 0x4FFFFFFF with 2 units gives last 0x50000000, whose top four bits differ, so
    // the count is refused.
    if (base && (last > 0xFFFFFFFFu || (last >> kRegionShift) != (*base >> kRegionShift)) && error.empty()) {
      error = "--serial: counting up from " + HexValue(static_cast<std::uint32_t>(*base), 8) + " for " +
              std::to_string(options.units) + " units would " +
              (last > 0xFFFFFFFFu ? std::string("run past 0xFFFFFFFF")
                                  : "cross into another region's numbers (the top four bits)") +
              "; give a lower number or one per unit";
    }
  } else {
    own.serial = serial;
  }
  // Keeps the faults without unit= and those naming this unit; texts that do not parse are kept as
  // well, so Configure can report them.
  own.faults.clear();
  for (const std::string& text : options.faults) {
    const FaultParseResult parsed = ParseFault(text);
    if (parsed.fault && parsed.fault->unit && *parsed.fault->unit != unit) continue;
    own.faults.push_back(text);
  }
  // Example: unit 2 with --link /tmp/vlx gets /tmp/vlx.2, so the units never share a file or link.
  const std::string suffix = "." + std::to_string(unit);
  if (!own.transcript.empty()) own.transcript += suffix;
  if (!own.state.empty()) own.state += suffix;
  if (!own.link.empty()) own.link += suffix;
  return own;
}

// Names match exactly and case-sensitively; any other text must be a number within 0..15, so '16'
// gives nullopt.
std::optional<std::uint8_t> ParseRegion(std::string_view text) {
  if (text == "US") return 3;
  if (text == "EU") return 4;
  if (text == "JP") return 1;
  if (const auto code = ParseUnsigned(text, 0, 15)) return static_cast<std::uint8_t>(*code);
  return std::nullopt;
}

// Settings are applied in order, and the function returns at the first bad one, leaving the unit
// partly configured. The serial number is set before the region so that the region code is applied
// on top of whichever serial number is in effect.
std::string Configure(const SimOptions& options, const std::vector<std::uint8_t>& flash,
                      SimulatedUnit& unit) {
  if (!options.serial.empty()) {
    const auto serial = ParseUnsigned(options.serial, 0, 0xFFFFFFFFu);
    if (!serial) return "--serial: '" + options.serial + "' is no 32-bit number";
    unit.base_unit().SetSerialNumber(static_cast<std::uint32_t>(*serial));
  }
  if (!options.region.empty()) {
    const auto region = ParseRegion(options.region);
    if (!region) return "--region: '" + options.region + "' is not US, EU, JP or a code 0-15";
    unit.base_unit().SetRegionCode(*region);
  }
  // The boot flag and its status are always parsed, since their defaults are '0' rather than
  // empty.
  const auto flag = ParseUnsigned(options.boot_flag, 0, 255);
  if (!flag) return "--boot-flag: '" + options.boot_flag + "' is not 0-255";
  unit.rf_module().SetBootFlag(static_cast<std::uint8_t>(*flag));
  const auto flag_status = ParseUnsigned(options.boot_flag_status, 0, 255);
  if (!flag_status) return "--boot-flag-status: '" + options.boot_flag_status + "' is not 0-255";
  unit.rf_module().SetBootFlagStatus(static_cast<std::uint8_t>(*flag_status));
  // The flash content is handed over even when it is empty (no --flash given).
  unit.rf_module().LoadFlash(flash);

  // Any text other than 'on' turns emulation off; AddOptions lets only 'on' and 'off' through.
  unit.timing().emulate_line = options.line_speed == "on";
  unit.timing().flash_write_ms = options.flash_write_ms;

  // Faults are parsed again here, after OptionsForUnit has filtered them, so the first malformed
  // text stops configuration with the parser's own error.
  for (const std::string& text : options.faults) {
    FaultParseResult parsed = ParseFault(text);
    if (!parsed.fault) return "--fault: " + parsed.error;
    unit.faults().Add(std::move(*parsed.fault));
  }
  return {};
}

// Serial number and region are read back from the unit rather than from the options, so they show
// the counted per-unit number and any region override; flash_file and faults are this unit's
// option texts.
nlohmann::ordered_json SettingsJson(const SimOptions& options, const SimulatedUnit& unit) {
  return {{"serial_number", HexValue(unit.base_unit().serial_number(), 8)},
          {"region", RegionOfSerial(unit.base_unit().serial_number())},
          {"line_speed_emulation", unit.timing().emulate_line},
          {"baud", unit.timing().baud},
          {"flash_write_ms", unit.timing().flash_write_ms},
          {"flash_file", options.flash_file},
          {"faults", options.faults},
          {"sessions_limit", options.sessions}};
}

}  // namespace vlx::sim
