// The production station in automatic mode: N units of a rack of simulated units appear at
// once and each is identified and updated on its own worker, with the line speed emulated
// (19200 baud), 15 ms per flash block and the real clock.
//
// BM_StationAutomaticStart, the engine alone over blocks 0 to 32; the argument is the count of
// units: 1 (run first) and 16. A unit's run is nearly all waiting on the unit (the mandated
// pauses and the line), so sixteen units should take hardly longer than one. Counters:
//   wall_ms            from the first arrival to the last unit's end
//   wall_per_one_unit  wall_ms against the one-unit run of the same process (aim: 1.02 at most)
//   cpu_pct            the process's CPU time against wall time, all units together
//
// BM_StationWindowResponsiveness, the station's window (Qt, offscreen) over sixteen units
// updating blocks 0 to 8: how late the window's thread serves a 10 ms timer while it draws the
// rows every refresh. Counters:
//   late_p99_ms, late_max_ms   the timer's lateness, 99th percentile and worst
//   refresh_max_ms             the longest drawing of the rows
//
// BM_StationWindowAtScale, the station's window (Qt, offscreen) with its own refresh over N
// units updating blocks 0 to 32 at line speed, all at once; the argument is N: 1 (run first,
// the wall time's yardstick), 16, 32, 64 and 128. Nothing here draws but the window's timer.
// Counters:
//   window_cpu_per_unit_s  CPU time of the window's thread for the whole run, per unit (aim:
//                          flat across the series, under 0.05 s)
//   late_p99_ms            a 10 ms timer's lateness on the window's thread, 99th percentile
//                          (aim: under 16 ms at 128 units)
//   wall_per_one_unit      wall time against the one-unit run of this series (aim: 1.02 at most)
#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/unit_rack.h"
#include "history/history_setup.h"
#include "resources/resource_reader.h"
#include "station/qt/station_window.h"
#include "station/station_core.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/message_box_types.h"
#include "update/station_engine.h"

namespace {

constexpr char16_t kFolder[] = u"/bench";

std::int64_t CpuUs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (static_cast<std::int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000 +
         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

// CPU time of the calling thread.
std::int64_t ThreadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

class Strings final : public vlx::OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return {}; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return vlx::IDOK; }
};

class CountingSink final : public vlx::StationRunSink {
 public:
  void RunEnded(const vlx::StationRun& run) override {
    if (run.report.run.outcome == vlx::RunOutcome::kSucceeded) succeeded.fetch_add(1);
    ended.fetch_add(1);
  }
  std::atomic<int> succeeded{0};
  std::atomic<int> ended{0};
};

// A rack of `units` at line speed, the folder's image of blocks 0 to `end_block` and the
// station's engine over them; no engine when the image did not load.
struct Station {
  Station(std::size_t units, std::int32_t end_block) : rack(clock, units, Timing()), files(kFolder) {
    std::vector<std::uint8_t> image(vlx::kMinimumImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024));
    files.Put(vlx::kFirmwareFileName, image);
    files.Put(vlx::kControlFileName, "#T# Bench\r\n#V# 1.0\r\n#D# EU\r\n#S# 0\r\n#E# " + std::to_string(end_block) + "\r\n");
    descriptor.region = u"EU";
    descriptor.first_block = 0;
    descriptor.end_block = end_block;
    if (vlx::LoadBatchImage(files, kFolder, strings, descriptor, batch_image)) {
      engine.emplace(rack.ports, clock, files, strings, descriptor, batch_image, sink);
    }
  }
  // The station's core over the same rack, as the window runs it (no history kept).
  std::unique_ptr<vlx::StationCore> Core() {
    vlx::StationServices services{rack.ports, clock, files, strings, nullptr, [] { return std::int64_t{0}; }};
    return vlx::StationCore::Open(services, history, vlx::StationOptions{kFolder, {}, true, {}});
  }
  static vlx::sim::LineTiming Timing() {
    vlx::sim::LineTiming timing;
    timing.emulate_line = true;
    timing.flash_write_ms = 15;
    return timing;
  }

  vlx::RealClock clock;
  vlx::test::UnitRack rack;
  vlx::test::MemoryProgramFiles files;
  vlx::UpdateDescriptor descriptor;
  Strings strings;
  vlx::BatchImage batch_image;
  CountingSink sink;
  std::optional<vlx::StationEngine> engine;
  std::unique_ptr<vlx::ResourceModule> texts = vlx::LoadBuiltInResources();
  vlx::HistorySetup history{vlx::HistorySetupOptions{}, *texts, clock};
};

double one_unit_wall_ms = 0;

void BM_StationAutomaticStart(benchmark::State& bench) {
  const auto units = static_cast<std::size_t>(bench.range(0));
  for (auto _ : bench) {
    Station station(units, 32);
    if (!station.engine) {
      bench.SkipWithError("the image did not load");
      return;
    }
    vlx::StationEngine& engine = *station.engine;
    const CountingSink& sink = station.sink;
    engine.SetAutomatic(true);

    const std::int64_t cpu_before = CpuUs();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < units; ++i) engine.Appeared(vlx::test::UnitRack::DeviceOf(i), "");
    engine.WaitIdle();
    const auto wall_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t cpu_us = CpuUs() - cpu_before;

    if (sink.succeeded.load() != static_cast<int>(units)) {
      bench.SkipWithError("not every unit succeeded");
      return;
    }
    const double wall_ms = static_cast<double>(wall_us) / 1000.0;
    if (units == 1) one_unit_wall_ms = wall_ms;
    bench.counters["units"] = static_cast<double>(units);
    bench.counters["wall_ms"] = wall_ms;
    if (one_unit_wall_ms > 0) bench.counters["wall_per_one_unit"] = wall_ms / one_unit_wall_ms;
    bench.counters["cpu_pct"] = 100.0 * static_cast<double>(cpu_us) / static_cast<double>(wall_us);
  }
}

BENCHMARK(BM_StationAutomaticStart)
    ->Arg(1)
    ->Arg(16)
    ->ArgName("units")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The station's window over `units` units of blocks 0 to `end_block`, all plugged in at once,
// until every unit has ended; a 10 ms timer on the window's thread measures its lateness (and,
// with `draw_in_probe`, also draws the window each time, timed).
struct WindowRun {
  bool ok = false;
  const char* error = "";
  double wall_ms = 0;
  double window_cpu_s = 0;
  std::vector<double> late_ms;
  double refresh_max_ms = 0;
};

WindowRun RunWindow(std::size_t units, std::int32_t end_block, bool draw_in_probe) {
  constexpr int kProbeMs = 10;
  static int argc = 1;
  static char name[] = "station_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Made once and never destroyed: the process ends with it.
  static QApplication* const app = new QApplication(argc, argv);
  (void)app;
  WindowRun result;
  Station station(units, end_block);
  const std::unique_ptr<vlx::StationCore> core = station.Core();
  if (!core) {
    result.error = "the folder did not load";
    return result;
  }
  vlx::StationEngine& engine = core->engine();
  vlx::StationWindow window(*core, station.strings);
  window.show();

  using Clock = std::chrono::steady_clock;
  result.late_ms.reserve(8192);
  std::atomic<bool> all_ended{false};
  Clock::time_point ended_at;
  Clock::time_point last = Clock::now();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    result.late_ms.push_back(std::chrono::duration<double, std::milli>(now - last).count() - kProbeMs);
    last = now;
    if (draw_in_probe) {
      window.Refresh();
      result.refresh_max_ms =
          std::max(result.refresh_max_ms, std::chrono::duration<double, std::milli>(Clock::now() - now).count());
    }
    if (all_ended.load()) QApplication::quit();
  });
  const std::int64_t cpu_before = ThreadCpuUs();
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < units; ++i) engine.Appeared(vlx::test::UnitRack::DeviceOf(i), "");
  // The end is seen off the window's thread, so that looking costs the window nothing.
  std::thread waiter([&] {
    engine.WaitIdle();
    ended_at = Clock::now();
    all_ended.store(true);
  });
  last = Clock::now();
  probe.start(kProbeMs);
  QApplication::exec();
  probe.stop();
  result.window_cpu_s = static_cast<double>(ThreadCpuUs() - cpu_before) / 1e6;
  waiter.join();
  result.wall_ms = std::chrono::duration<double, std::milli>(ended_at - start).count();
  window.Refresh();
  if (core->rows().counts().succeeded != units || result.late_ms.empty()) {
    result.error = "not every unit succeeded";
    return result;
  }
  std::sort(result.late_ms.begin(), result.late_ms.end());
  result.ok = true;
  return result;
}

void BM_StationWindowResponsiveness(benchmark::State& bench) {
  constexpr std::size_t kUnits = 16;
  for (auto _ : bench) {
    const WindowRun run = RunWindow(kUnits, 8, true);
    if (!run.ok) {
      bench.SkipWithError(run.error);
      return;
    }
    bench.counters["units"] = static_cast<double>(kUnits);
    bench.counters["late_p99_ms"] = run.late_ms[run.late_ms.size() * 99 / 100];
    bench.counters["late_max_ms"] = run.late_ms.back();
    bench.counters["refresh_max_ms"] = run.refresh_max_ms;
  }
}

BENCHMARK(BM_StationWindowResponsiveness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double one_unit_window_wall_ms = 0;

void BM_StationWindowAtScale(benchmark::State& bench) {
  const auto units = static_cast<std::size_t>(bench.range(0));
  for (auto _ : bench) {
    const WindowRun run = RunWindow(units, 32, false);
    if (!run.ok) {
      bench.SkipWithError(run.error);
      return;
    }
    if (units == 1) one_unit_window_wall_ms = run.wall_ms;
    bench.counters["units"] = static_cast<double>(units);
    bench.counters["wall_ms"] = run.wall_ms;
    if (one_unit_window_wall_ms > 0) bench.counters["wall_per_one_unit"] = run.wall_ms / one_unit_window_wall_ms;
    bench.counters["window_cpu_per_unit_s"] = run.window_cpu_s / static_cast<double>(units);
    bench.counters["late_p99_ms"] = run.late_ms[run.late_ms.size() * 99 / 100];
    bench.counters["late_max_ms"] = run.late_ms.back();
  }
}

BENCHMARK(BM_StationWindowAtScale)
    ->Arg(1)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->ArgName("units")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
