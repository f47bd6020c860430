#include "sim/tool/sim_options.h"

#include <CLI/CLI.hpp>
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
  vlx880gw-sim --link /tmp/vlx --region US
  vlx880gw-sim --sessions 2 --transcript run.json --line-speed off
  vlx880gw-sim --fault 'verify:block=8:status=0x15' --fault 'exchange=5:no-answer'
  vlx880gw-sim --fault 'write:block=9:inner-status' --boot-flag 1 --flash old.bin
  vlx880gw-sim --fault 'serial:undersize=20' --fault 'boot-flag:oversize=3000'
  vlx880gw-sim --fault 'write:block=12:vanish' --link /tmp/vlx -v

Exit status: 0 stopped by SIGINT/SIGTERM or after --sessions; 2 refused arguments;
3 no pseudo-terminal, or --link refused; 4 the transcript could not be written.)";

}  // namespace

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
  app.add_option("--flash-write-ms", options.flash_write_ms, "Time to program one 1024-byte block, in ms")
      ->type_name("MS")
      ->check(CLI::Range(0, 60000))
      ->capture_default_str();
  app.add_option("--line-speed", options.line_speed,
                 "Emulate 19200 baud 8N1 on the PC link and the internal link: on or off")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();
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
}

std::optional<std::uint8_t> ParseRegion(std::string_view text) {
  if (text == "US") return 3;
  if (text == "EU") return 4;
  if (text == "JP") return 1;
  if (const auto code = ParseUnsigned(text, 0, 15)) return static_cast<std::uint8_t>(*code);
  return std::nullopt;
}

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
  const auto flag = ParseUnsigned(options.boot_flag, 0, 255);
  if (!flag) return "--boot-flag: '" + options.boot_flag + "' is not 0-255";
  unit.rf_module().SetBootFlag(static_cast<std::uint8_t>(*flag));
  const auto flag_status = ParseUnsigned(options.boot_flag_status, 0, 255);
  if (!flag_status) return "--boot-flag-status: '" + options.boot_flag_status + "' is not 0-255";
  unit.rf_module().SetBootFlagStatus(static_cast<std::uint8_t>(*flag_status));
  unit.rf_module().LoadFlash(flash);

  unit.timing().emulate_line = options.line_speed == "on";
  unit.timing().flash_write_ms = options.flash_write_ms;

  for (const std::string& text : options.faults) {
    FaultParseResult parsed = ParseFault(text);
    if (!parsed.fault) return "--fault: " + parsed.error;
    unit.faults().Add(std::move(*parsed.fault));
  }
  return {};
}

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
