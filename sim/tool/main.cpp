// vlx880gw-sim: the simulated base unit on a pseudo-terminal (see sim_options.cpp for the
// command line and unit_server.h for how connections are served).
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "link/clock.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/stop_signals.h"
#include "sim/hex_text.h"
#include "sim/rf_module.h"
#include "sim/simulated_unit.h"
#include "sim/tool/pty_device_line.h"
#include "sim/tool/sim_options.h"
#include "sim/tool/stable_link.h"
#include "sim/unit_server.h"

namespace {

// Exit status: 0 done (stopped by a signal or after --sessions), 2 refused arguments,
// 3 no pseudo-terminal or --link refused, 4 the transcript could not be written.
constexpr int kExitUsage = 2;
constexpr int kExitDevice = 3;
constexpr int kExitTranscript = 4;

void Complain(const std::string& text) { std::cerr << "vlx880gw-sim: " << text << '\n'; }

// The first 32768 bytes of `path`; false when it cannot be read.
bool ReadFlashFile(const std::string& path, std::vector<std::uint8_t>& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.resize(vlx::sim::kFlashBlockCount * vlx::sim::kFlashBlockSize);
  in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
  if (in.bad()) return false;
  content.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

const char* OutcomeText(vlx::sim::UnitServer::Outcome outcome) {
  switch (outcome) {
    case vlx::sim::UnitServer::Outcome::kStopped: return "stopped";
    case vlx::sim::UnitServer::Outcome::kSessionsDone: return "sessions done";
    case vlx::sim::UnitServer::Outcome::kLineFailed: return "pseudo-terminal failed";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vlx::sim;

  SimOptions options;
  CLI::App app{"", "vlx880gw-sim"};
  AddOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help ends here too, with status 0; every refused argument with kExitUsage.
    return app.exit(error) == 0 ? 0 : kExitUsage;
  }

  std::vector<std::uint8_t> flash;
  if (!options.flash_file.empty() && !ReadFlashFile(options.flash_file, flash)) {
    Complain("--flash: cannot read " + options.flash_file);
    return kExitUsage;
  }
  SimulatedUnit unit;
  if (const std::string error = Configure(options, flash, unit); !error.empty()) {
    Complain(error);
    return kExitUsage;
  }
  nlohmann::ordered_json settings = SettingsJson(options, unit);
  settings["boot_flag"] = unit.rf_module().boot_flag();
  settings["boot_flag_status"] = unit.rf_module().boot_flag_status();

  if (!vlx::posix::InstallStopSignals() || !vlx::posix::IgnoreBrokenPipes()) {
    Complain("cannot install the handlers of SIGINT, SIGTERM and SIGPIPE");
    return kExitDevice;
  }

  std::optional<StableLink> link;
  if (!options.link.empty()) link.emplace(options.link);
  std::string link_error;
  bool first_path = true;
  PtyDeviceLine line([&](const std::string& path) {
    if (link && !link->PointTo(path, link_error)) {
      Complain(link_error);
      if (first_path) return;  // print nothing: the caller gets end of output and our status
    }
    std::cout << path << std::endl;  // flushed: scripts read it at once
    if (!first_path) Complain("device vanished and came back on " + path);
    first_path = false;
  });
  if (!line.Open()) {
    Complain("no pseudo-terminal to be had");
    return kExitDevice;
  }
  if (first_path) return kExitDevice;  // the link could not be made

  std::cerr << "vlx880gw-sim: serving on " << line.SlavePath() << ": serial number "
            << HexValue(unit.base_unit().serial_number(), 8) << " ("
            << RegionOfSerial(unit.base_unit().serial_number()) << "), boot flag "
            << static_cast<int>(unit.rf_module().boot_flag()) << ", line speed "
            << (unit.timing().emulate_line ? "19200 baud" : "not emulated") << ", flash write "
            << unit.timing().flash_write_ms << " ms, " << unit.faults().faults().size() << " fault(s)\n";

  vlx::RealClock clock;
  UnitServer server(unit, line, clock);
  server.SetObserver([&options, &unit](const TranscriptEntry& entry) {
    // The state first: whoever waits for the logged end of a session finds it in place.
    if (!options.state.empty() && entry.kind == TranscriptEntry::Kind::kSessionEnd) {
      // Written whole under another name and then renamed, so that a reader never sees half.
      const std::string partial = options.state + ".partial";
      std::ofstream out(partial, std::ios::trunc);
      out << FinalStateJson(unit.base_unit(), unit.rf_module()).dump(2) << '\n';
      out.close();
      std::error_code error;
      if (out) std::filesystem::rename(partial, options.state, error);
      if (!out || error) {
        Complain("cannot write the state to " + options.state);
      }
    }
    if (options.verbose) std::cerr << Describe(entry) << '\n';
  });
  const UnitServer::Outcome outcome =
      server.Serve([] { return vlx::posix::StopRequested(); }, options.sessions);
  int status = 0;
  if (outcome == UnitServer::Outcome::kLineFailed) {
    Complain("the pseudo-terminal failed");
    status = kExitDevice;
  }

  if (!options.transcript.empty()) {
    nlohmann::ordered_json report;
    report["settings"] = settings;
    report["ended_by"] = vlx::posix::StopSignal() != 0 ? "signal" : OutcomeText(outcome);
    const nlohmann::ordered_json unit_report = unit.Report();
    for (const auto& [key, value] : unit_report.items()) report[key] = value;
    std::ofstream out(options.transcript, std::ios::trunc);
    out << report.dump(2) << '\n';
    out.close();
    if (!out) {
      Complain("cannot write the transcript to " + options.transcript);
      status = kExitTranscript;
    }
  }
  std::cerr << "vlx880gw-sim: " << server.sessions_served() << " session(s), " << unit.exchanges()
            << " exchange(s); " << OutcomeText(outcome) << '\n';
  return status;
}
