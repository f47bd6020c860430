// The production station's engine in automatic mode: N units of a rack of simulated units
// appear at once and each is identified and updated on its own worker, with the line speed
// emulated (19200 baud), 15 ms per flash block and the real clock, over blocks 0 to 32. The
// argument is the count of units: 1 (run first) and 16.
//
// A unit's run is nearly all waiting on the unit (the mandated pauses and the line), so sixteen
// units should take hardly longer than one. Counters:
//   wall_ms            from the first arrival to the last unit's end
//   wall_per_one_unit  wall_ms against the one-unit run of the same process (aim: 1.02 at most)
//   cpu_pct            the process's CPU time against wall time, all units together
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

#include "link/clock.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/unit_rack.h"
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

class Strings final : public vlx::OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return {}; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return vlx::IDOK; }
};

class CountingSink final : public vlx::StationRunSink {
 public:
  void RunEnded(const vlx::StationRun& run) override {
    if (run.report.run.outcome == vlx::RunOutcome::kSucceeded) succeeded.fetch_add(1);
  }
  std::atomic<int> succeeded{0};
};

double one_unit_wall_ms = 0;

void BM_StationAutomaticStart(benchmark::State& bench) {
  const auto units = static_cast<std::size_t>(bench.range(0));
  for (auto _ : bench) {
    vlx::RealClock clock;
    vlx::sim::LineTiming timing;
    timing.emulate_line = true;
    timing.flash_write_ms = 15;
    vlx::test::UnitRack rack(clock, units, timing);
    vlx::test::MemoryProgramFiles files(kFolder);
    std::vector<std::uint8_t> image(vlx::kMinimumImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024));
    files.Put(vlx::kFirmwareFileName, image);
    vlx::UpdateDescriptor descriptor;
    descriptor.region = u"EU";
    descriptor.first_block = 0;
    descriptor.end_block = 32;
    Strings strings;
    vlx::BatchImage batch_image;
    if (!vlx::LoadBatchImage(files, kFolder, strings, descriptor, batch_image)) {
      bench.SkipWithError("the image did not load");
      return;
    }
    CountingSink sink;
    vlx::StationEngine engine(rack.ports, clock, files, strings, descriptor, batch_image, sink);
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

}  // namespace
