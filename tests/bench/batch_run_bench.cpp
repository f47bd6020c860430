// Several units updated at once by vlx880gw-update (its whole command in process: --port given
// once per unit, --json), each unit a simulated one served on its own pseudo-terminal by the
// simulator's server on a thread of its own, with the line speed emulated (19200 baud) and
// the real clock, over blocks 0 to 32. The argument is the count of units: 1, 4 and 8.
//
// A unit's run is nearly all waiting on the unit (the mandated pauses and the line), so N
// units should take hardly longer than one. Counters:
//   wall_ms            the whole command, from the files to the summary
//   wall_per_one_unit  wall_ms against the one-unit run of the same process (run first)
//   cpu_ms_per_unit    user + system time of the updater's threads, per unit (the simulated
//                      units' serving threads measure their own time, which is taken off)
//   cpu_pct            the updater's CPU time against wall time, all units together
//   rss_kb_per_unit    growth of the resident set during the run, per unit (sampled)
//   peak_rss_kb        the process's resident high-water mark
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/update_command.h"
#include "link/clock.h"
#include "platform/posix/posix_port_library.h"
#include "sim/base_unit.h"
#include "sim/simulated_unit.h"
#include "sim/tool/pty_device_line.h"
#include "sim/unit_server.h"
#include "tests/common/memory_program_files.h"
#include "update/control_file.h"
#include "update/firmware_image.h"

namespace {

constexpr char kDir[] = "/bench";
constexpr std::int32_t kFlashWriteMs = 15;  // the simulator tool's default

std::int64_t Us(const timeval& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_usec; }

std::int64_t CpuUs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Us(usage.ru_utime) + Us(usage.ru_stime);
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The resident set now, in KiB.
long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> image(vlx::kMinimumImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024));
  return image;
}

// One simulated unit on its own pseudo-terminal, served on its own thread until stopped; the
// thread's own CPU time is kept so that it can be told apart from the updater's.
class ServedUnit {
 public:
  explicit ServedUnit(std::uint32_t serial) : unit_(Timing()), line_([this](const std::string& p) { path_ = p; }) {
    unit_.base_unit().SetSerialNumber(serial);
  }
  bool Start() {
    if (!line_.Open()) return false;
    thread_ = std::thread([this] {
      vlx::RealClock clock;
      vlx::sim::UnitServer server(unit_, line_, clock);
      server.Serve([this] { return stop_.load(); });
      cpu_us_ = CpuUs(RUSAGE_THREAD);
    });
    return true;
  }
  std::int64_t Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return cpu_us_;
  }
  const std::string& path() const { return path_; }

 private:
  static vlx::sim::LineTiming Timing() {
    vlx::sim::LineTiming timing;
    timing.emulate_line = true;
    timing.flash_write_ms = kFlashWriteMs;
    return timing;
  }
  vlx::sim::SimulatedUnit unit_;
  std::string path_;
  vlx::sim::PtyDeviceLine line_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::int64_t cpu_us_ = 0;
};

double one_unit_wall_ms = 0;

void BM_UnitsAtOnceOnPseudoTerminals(benchmark::State& bench) {
  const auto units = static_cast<std::size_t>(bench.range(0));
  for (auto _ : bench) {
    std::vector<std::unique_ptr<ServedUnit>> served;
    for (std::size_t i = 0; i < units; ++i) {
      served.push_back(std::make_unique<ServedUnit>(vlx::sim::kDefaultSerialNumber + static_cast<std::uint32_t>(i)));
      if (!served.back()->Start()) {
        bench.SkipWithError("no pseudo-terminal");
        return;
      }
    }
    vlx::test::MemoryProgramFiles files(u"/opt/vlx880gw");
    files.PutAt(std::u16string(u"/bench/") + vlx::kControlFileName,
                "#T# Bench\r\n#V# 1.0\r\n#D# EU\r\n#S# 0\r\n#E# 32\r\n");
    files.PutAt(std::u16string(u"/bench/") + vlx::kFirmwareFileName, Image());
    std::vector<std::string> args{"vlx880gw-update", "--dir", kDir, "--json"};
    for (const auto& unit : served) args.insert(args.end(), {"--port", unit->path()});
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const vlx::cli::ParsedCommandLine parsed = vlx::cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data());

    vlx::RealClock clock;
    std::unique_ptr<vlx::PortLibrary> ports = std::make_unique<vlx::PosixPortLibrary>();
    std::ostringstream out;
    std::ostringstream err;
    vlx::cli::CommandEnvironment env{files, clock, out, err, vlx::cli::ProgressRenderer::Mode::kPlain,
                                     [&ports]() -> vlx::PortLibrary& { return *ports; }};

    // The resident set is sampled while the run goes on.
    std::atomic<bool> sampling{true};
    const long rss_before = RssKb();
    long rss_peak = rss_before;
    std::thread sampler([&] {
      while (sampling.load()) {
        rss_peak = std::max(rss_peak, RssKb());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });

    const std::int64_t cpu_before = CpuUs(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    const int status = parsed.run ? vlx::cli::RunCommand(parsed.options, env) : parsed.exit_status;
    const auto wall_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::int64_t sim_cpu_us = 0;
    for (const auto& unit : served) sim_cpu_us += unit->Stop();
    const std::int64_t cpu_us = CpuUs(RUSAGE_SELF) - cpu_before - sim_cpu_us;
    sampling.store(false);
    sampler.join();

    if (status != 0) {
      bench.SkipWithError(("the batch did not succeed: " + err.str()).c_str());
      return;
    }
    const double wall_ms = static_cast<double>(wall_us) / 1000.0;
    if (units == 1) one_unit_wall_ms = wall_ms;
    const auto n = static_cast<double>(units);
    bench.counters["units"] = n;
    bench.counters["wall_ms"] = wall_ms;
    if (one_unit_wall_ms > 0) bench.counters["wall_per_one_unit"] = wall_ms / one_unit_wall_ms;
    bench.counters["cpu_ms_per_unit"] = static_cast<double>(cpu_us) / 1000.0 / n;
    bench.counters["cpu_pct"] = 100.0 * static_cast<double>(cpu_us) / static_cast<double>(wall_us);
    bench.counters["rss_kb_per_unit"] = static_cast<double>(rss_peak - rss_before) / n;
    bench.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
  }
}

BENCHMARK(BM_UnitsAtOnceOnPseudoTerminals)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("units")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
