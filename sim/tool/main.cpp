// vlx880gw-sim: the simulated base unit on a pseudo-terminal (see sim_options.cpp for the
// command line and unit_server.h for how connections are served).
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "platform/posix/file_replace.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/stop_signals.h"
#include "sim/hex_text.h"
#include "sim/rf_module.h"
#include "sim/simulated_unit.h"
#include "sim/tool/pty_device_line.h"
#include "sim/tool/sample_folder.h"
#include "sim/tool/sim_options.h"
#include "sim/tool/stable_link.h"
#include "sim/unit_server.h"

namespace {

// Exit status: 0 done (stopped by a signal or after --sessions), 2 refused arguments,
// 3 no pseudo-terminal or --link refused, 4 the transcript could not be written, 5 the
// sample folder of --make-sample could not be written.
constexpr int kExitUsage = 2;
constexpr int kExitDevice = 3;
constexpr int kExitTranscript = 4;
constexpr int kExitSample = 5;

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

using namespace vlx::sim;

// One unit as the tool serves it: its model, its pseudo-terminal, its files.
struct ServedUnit {
  std::uint32_t number = 1;
  SimOptions options;
  SimulatedUnit unit;
  nlohmann::ordered_json settings;
  std::optional<StableLink> link;
  std::unique_ptr<PtyDeviceLine> line;
  UnitServer::Outcome outcome = UnitServer::Outcome::kStopped;
  std::uint32_t sessions = 0;
  bool transcript_failed = false;
  bool first_path = true;
  bool link_failed = false;
};

// Standard output and error are shared by every unit's thread; a line is written whole.
std::mutex output_mutex;

// Serves one unit until a stop signal or its --sessions; writes its state and transcript.
void Serve(ServedUnit& served, bool several) {
  const std::string name = several ? "unit " + std::to_string(served.number) + ": " : std::string();
  SimulatedUnit& unit = served.unit;
  const SimOptions& options = served.options;
  vlx::RealClock clock;
  UnitServer server(unit, *served.line, clock);
  server.SetObserver([&options, &unit, &name](const TranscriptEntry& entry) {
    // The state first: whoever waits for the logged end of a session finds it in place.
    if (!options.state.empty() && entry.kind == TranscriptEntry::Kind::kSessionEnd) {
      std::string error;
      if (!vlx::posix::ReplaceFileContents(options.state,
                                           FinalStateJson(unit.base_unit(), unit.rf_module()).dump(2) + '\n', error)) {
        const std::lock_guard lock(output_mutex);
        Complain(name + "cannot write the state to " + options.state + ": " + error);
      }
    }
    if (options.verbose) {
      const std::lock_guard lock(output_mutex);
      std::cerr << name << Describe(entry) << '\n';
    }
  });
  served.outcome = server.Serve([] { return vlx::posix::StopRequested(); }, options.sessions);
  served.sessions = server.sessions_served();

  if (!options.transcript.empty()) {
    nlohmann::ordered_json report;
    report["settings"] = served.settings;
    report["ended_by"] = vlx::posix::StopSignal() != 0 ? "signal" : OutcomeText(served.outcome);
    const nlohmann::ordered_json unit_report = unit.Report();
    for (const auto& [key, value] : unit_report.items()) report[key] = value;
    std::string error;
    if (!vlx::posix::ReplaceFileContents(options.transcript, report.dump(2) + '\n', error)) {
      const std::lock_guard lock(output_mutex);
      Complain(name + "cannot write the transcript to " + options.transcript + ": " + error);
      served.transcript_failed = true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vlx::sim;

  SimOptions options;
  CLI::App app{"", "vlx880gw-sim"};
  AddOptions(app, options);
  std::vector<std::string> sample_values;
  AddSampleOption(app, sample_values);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help ends here too, with status 0; every refused argument with kExitUsage.
    return app.exit(error) == 0 ? 0 : kExitUsage;
  }
  if (!sample_values.empty()) {
    std::string error;
    const std::optional<SampleFolder> sample = ParseSampleFolder(sample_values, error);
    if (!sample) {
      Complain(error);
      return kExitUsage;
    }
    error = WriteSampleFolder(*sample);
    if (!error.empty()) {
      Complain(error);
      return kExitSample;
    }
    std::cout << "Sample update folder " << sample->dir << ": UpDateMng.txt (" << sample->region
              << ", blocks " << sample->first_block << " to " << sample->end_block - 1
              << ") and VLX880GW_RF_Firm.bin\n";
    return 0;
  }

  std::vector<std::uint8_t> flash;
  if (!options.flash_file.empty() && !ReadFlashFile(options.flash_file, flash)) {
    Complain("--flash: cannot read " + options.flash_file);
    return kExitUsage;
  }
  const bool several = options.units > 1;
  std::vector<std::unique_ptr<ServedUnit>> units;
  for (std::uint32_t number = 1; number <= options.units; ++number) {
    auto served = std::make_unique<ServedUnit>();
    served->number = number;
    std::string error;
    served->options = OptionsForUnit(options, number, error);
    if (error.empty()) error = Configure(served->options, flash, served->unit);
    if (!error.empty()) {
      Complain(error);
      return kExitUsage;
    }
    // Without --transcript nothing reads the exchanges after they are logged: keep none.
    served->unit.KeepTranscript(!served->options.transcript.empty());
    served->settings = SettingsJson(served->options, served->unit);
    served->settings["boot_flag"] = served->unit.rf_module().boot_flag();
    served->settings["boot_flag_status"] = served->unit.rf_module().boot_flag_status();
    if (several) served->settings["unit"] = number;
    units.push_back(std::move(served));
  }

  if (!vlx::posix::InstallStopSignals() || !vlx::posix::IgnoreBrokenPipes()) {
    Complain("cannot install the handlers of SIGINT, SIGTERM and SIGPIPE");
    return kExitDevice;
  }

  // Every unit's pseudo-terminal is opened before any is served, so the first lines of
  // standard output are the units' devices in unit order.
  for (const std::unique_ptr<ServedUnit>& owned : units) {
    ServedUnit& served = *owned;
    if (!served.options.link.empty()) served.link.emplace(served.options.link);
    served.line = std::make_unique<PtyDeviceLine>([&served, several](const std::string& path) {
      const std::lock_guard lock(output_mutex);
      std::string link_error;
      if (served.link && !served.link->PointTo(path, link_error)) {
        Complain(link_error);
        if (served.first_path) {
          served.link_failed = true;
          return;  // print nothing: the caller gets end of output and our status
        }
      }
      std::cout << path << std::endl;  // flushed: scripts read it at once
      if (!served.first_path) {
        Complain((several ? "unit " + std::to_string(served.number) + ": " : std::string()) +
                 "device vanished and came back on " + path);
      }
      served.first_path = false;
    });
    if (!served.line->Open()) {
      Complain("no pseudo-terminal to be had");
      return kExitDevice;
    }
    if (served.link_failed) return kExitDevice;  // the link could not be made
  }

  for (const std::unique_ptr<ServedUnit>& owned : units) {
    const ServedUnit& served = *owned;
    const SimulatedUnit& unit = served.unit;
    std::cerr << "vlx880gw-sim: " << (several ? "unit " + std::to_string(served.number) + " " : std::string())
              << "serving on " << served.line->SlavePath() << ": serial number "
              << HexValue(unit.base_unit().serial_number(), 8) << " ("
              << RegionOfSerial(unit.base_unit().serial_number()) << "), boot flag "
              << static_cast<int>(unit.rf_module().boot_flag()) << ", line speed "
              << (unit.timing().emulate_line ? "19200 baud" : "not emulated") << ", flash write "
              << unit.timing().flash_write_ms << " ms, " << owned->unit.faults().faults().size()
              << " fault(s)\n";
  }

  if (several) {
    std::vector<std::thread> threads;
    for (const std::unique_ptr<ServedUnit>& owned : units) {
      threads.emplace_back([&served = *owned] { Serve(served, true); });
    }
    for (std::thread& thread : threads) thread.join();
  } else {
    Serve(*units.front(), false);
  }

  int status = 0;
  std::uint32_t sessions = 0;
  std::uint64_t exchanges = 0;
  bool line_failed = false;
  for (const std::unique_ptr<ServedUnit>& served : units) {
    sessions += served->sessions;
    exchanges += served->unit.exchanges();
    if (served->outcome == UnitServer::Outcome::kLineFailed) line_failed = true;
    if (served->transcript_failed && status == 0) status = kExitTranscript;
  }
  if (line_failed) {
    Complain("the pseudo-terminal failed");
    status = kExitDevice;
  }
  std::cerr << "vlx880gw-sim: " << sessions << " session(s), " << exchanges << " exchange(s); "
            << OutcomeText(units.front()->outcome) << '\n';
  return status;
}
