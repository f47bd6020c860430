// One whole update run (blocks 0 to 32) through the update controller against the simulated
// unit, with the line speed emulated and the real clock: how close the run comes to the time
// that the mandated pauses and the unit's answer times set, what it costs in CPU, and how much
// memory the process needed. Two set-ups: the in-process unit behind its own port library,
// and the unit served on a pseudo-terminal and reached through the POSIX port library, as the
// programs reach a real unit.
//
// The floor is computed from the unit's own transcript: for each exchange, the later of the
// fixed 300 ms pause after sending and the moment the answer's last byte reached the
// updater's port (request on the line, the unit's trip to its RF module and back, the answer
// on the line); plus the pause of the step that follows it (300 ms after UpdateMode, 50 ms
// after each RF step, none between two blocks). The gap between the end of an exchange (its
// answer's last byte, or the end of the 300 ms pause when the answer was quicker) and the
// next request's first byte, less that step's pause, is what the updater itself adds.
//
// Counters: wall_ms, floor_ms, wall_per_floor, gap_mean_ms and gap_max_ms (the added gap),
// cpu_ms (user + system of the whole process, the worker included), cpu_pct of wall,
// max_rss_kb.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "platform/posix/posix_port_library.h"
#include "sim/sim_port_library.h"
#include "sim/tool/pty_device_line.h"
#include "sim/unit_server.h"
#include "update/sequence_rules.h"
#include "sim/simulated_unit.h"
#include "update/controller_host.h"
#include "update/firmware_image.h"
#include "update/operator_messages.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/quiet_host.h"
#include "update/program_files.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace {

constexpr char16_t kFolder[] = u"/bench";
constexpr std::int64_t kAnswerDelayUs = std::int64_t{vlx::kAnswerDelayMs} * 1000;

using vlx::test::QuietHost;
using vlx::test::SilentMessages;

std::int64_t CpuUs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_usec; };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The pause the sequence makes after `entry`, before its next request (none after a block
// or a verification that another one follows).
std::int64_t PauseAfterUs(const vlx::sim::TranscriptEntry& entry, const vlx::sim::TranscriptEntry& next) {
  if (entry.name == "update-mode") return std::int64_t{vlx::kPauseAfterUpdateModeMs} * 1000;
  if ((entry.name == "write" || entry.name == "verify") && next.name == entry.name) return 0;
  return std::int64_t{vlx::kPauseAfterRfStepMs} * 1000;
}

struct Floor {
  std::int64_t floor_us = 0;
  std::int64_t gap_sum_us = 0;
  std::int64_t gap_max_us = 0;
  int gaps = 0;
  int exchanges = 0;
};

// The floor and the added gaps from what the unit saw: when each request was complete at the
// unit, when its answer started, and how long both took on the line. The identification's
// serial number request counts with its own time; the gap after it (closing the port,
// loading the image, starting the worker, opening the port again) is the run's own business
// and is not a gap between two requests of the sequence.
Floor FloorOf(const vlx::sim::SimulatedUnit& unit) {
  Floor f;
  const vlx::sim::LineTiming& line = unit.timing();
  std::vector<const vlx::sim::TranscriptEntry*> run;
  for (const vlx::sim::TranscriptEntry* e : unit.transcript().Exchanges()) {
    if (e->answer_us) run.push_back(e);
  }
  for (std::size_t i = 0; i < run.size(); ++i) {
    const vlx::sim::TranscriptEntry& e = *run[i];
    ++f.exchanges;
    const std::int64_t sent_us = e.time_us - line.BytesUs(e.request_size);
    const std::int64_t answered_us = *e.answer_us + line.BytesUs(e.answer_size);
    // The exchange is over once the answer is in and the mandated pause has passed.
    const std::int64_t done_us = std::max(answered_us, sent_us + kAnswerDelayUs);
    f.floor_us += done_us - sent_us;
    if (i + 1 == run.size()) break;
    const vlx::sim::TranscriptEntry& next = *run[i + 1];
    if (next.session != e.session) continue;
    const std::int64_t pause_us = PauseAfterUs(e, next);
    f.floor_us += pause_us;
    const std::int64_t gap_us = next.time_us - line.BytesUs(next.request_size) - done_us - pause_us;
    f.gap_sum_us += gap_us;
    f.gap_max_us = std::max(f.gap_max_us, gap_us);
    ++f.gaps;
  }
  // The last pause, after End Flash Write mode, comes before the closing command.
  return f;
}

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> image(vlx::kMinimumImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024));
  }
  return image;
}

// Runs one update through `ports` and reports it against the unit's transcript.
void RunAndReport(benchmark::State& bench, vlx::PortLibrary& ports, vlx::Clock& clock,
                  const std::vector<std::string>& named_ports, const std::function<const vlx::sim::SimulatedUnit&()>& unit) {
  SilentMessages messages;
  vlx::test::MemoryProgramFiles files(kFolder);
  files.Put(vlx::kFirmwareFileName, Image());
  vlx::UpdateServices services{ports, clock, messages, files};
  services.named_ports = named_ports;
  vlx::SharedUpdateState state;
  state.descriptor.region = u"EU";
  state.descriptor.first_block = 0;
  state.descriptor.end_block = 32;
  state.step_total = vlx::StepTotal(state.descriptor);
  QuietHost host(clock);
  vlx::UpdateController controller(host, services, state, kFolder);
  host.controller = &controller;

  const std::int64_t cpu_before = CpuUs();
  const auto start = std::chrono::steady_clock::now();
  controller.StartUpdate();
  const auto wall_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const std::int64_t cpu_us = CpuUs() - cpu_before;

  if (controller.LastReport().outcome != vlx::RunOutcome::kSucceeded) {
    bench.SkipWithError("the update run did not succeed");
    return;
  }
  const Floor f = FloorOf(unit());
  const std::int64_t floor_us = f.floor_us;
  const auto ms = [](std::int64_t us) { return static_cast<double>(us) / 1000.0; };
  bench.counters["wall_ms"] = ms(wall_us);
  bench.counters["floor_ms"] = ms(floor_us);
  bench.counters["wall_per_floor"] = static_cast<double>(wall_us) / static_cast<double>(floor_us);
  bench.counters["gap_mean_ms"] = f.gaps > 0 ? ms(f.gap_sum_us) / f.gaps : 0.0;
  bench.counters["gap_max_ms"] = ms(f.gap_max_us);
  bench.counters["cpu_ms"] = ms(cpu_us);
  bench.counters["cpu_pct"] = 100.0 * static_cast<double>(cpu_us) / static_cast<double>(wall_us);
  bench.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
  bench.counters["exchanges"] = f.exchanges;
  bench.counters["steps"] = controller.LastReport().steps;
}

vlx::sim::LineTiming EmulatedLine(const benchmark::State& bench) {
  vlx::sim::LineTiming timing;
  timing.emulate_line = true;
  timing.flash_write_ms = static_cast<std::int32_t>(bench.range(0));
  return timing;
}

// Argument: the RF module's flash-write time per block in ms.
void BM_FullUpdateRunInProcess(benchmark::State& bench) {
  vlx::RealClock clock;
  for (auto _ : bench) {
    vlx::sim::SimulatedUnit unit(EmulatedLine(bench));
    vlx::sim::SimPortLibrary ports(unit, clock);
    RunAndReport(bench, ports, clock, {}, [&unit]() -> const vlx::sim::SimulatedUnit& { return unit; });
  }
}

// The same on a pseudo-terminal: the unit served by the simulator's server on a thread of its
// own, the updater on the POSIX port library with the device named as --port names it.
void BM_FullUpdateRunOnPseudoTerminal(benchmark::State& bench) {
  vlx::RealClock clock;
  for (auto _ : bench) {
    vlx::sim::SimulatedUnit unit(EmulatedLine(bench));
    std::string path;
    vlx::sim::PtyDeviceLine line([&path](const std::string& p) { path = p; });
    if (!line.Open()) {
      bench.SkipWithError("no pseudo-terminal");
      break;
    }
    vlx::RealClock server_clock;
    vlx::sim::UnitServer server(unit, line, server_clock);
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Serve([&stop] { return stop.load(); }); });
    vlx::PosixPortLibrary ports;
    RunAndReport(bench, ports, clock, {line.SlavePath()},
                 [&]() -> const vlx::sim::SimulatedUnit& {
                   stop.store(true);
                   serving.join();
                   return unit;
                 });
    if (serving.joinable()) {
      stop.store(true);
      serving.join();
    }
  }
}

BENCHMARK(BM_FullUpdateRunInProcess)
    ->Arg(0)
    ->Arg(15)
    ->ArgName("flash_write_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FullUpdateRunOnPseudoTerminal)
    ->Arg(0)
    ->Arg(15)
    ->ArgName("flash_write_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
