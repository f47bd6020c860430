// One whole update run (blocks 0 to 32) through the update controller against the in-process
// simulated unit, with the line speed emulated and the real clock: how close the run comes to
// the time that the mandated pauses and the unit's answer times set, what it costs in CPU, and
// how much memory the process needed.
//
// The floor is computed from the unit's own transcript: for each exchange, the time from the
// updater's write until the answer's last byte is in (request on the line, the unit's trip to
// its RF module and back, the answer on the line), but never less than the fixed 300 ms pause
// after sending; plus the sequence's pauses (300 ms after UpdateMode, 50 ms after each of seven
// RF steps). "floor_with_polls" also follows the header wait's mandated rhythm: the 300 ms
// pause, then reads that look for up to 100 ms (the simulated port's read gap) with 100 ms
// pauses between them, so an answer that arrives between two reads is picked up by the next.
//
// Counters: wall_ms, floor_ms, over_floor_pct, floor_with_polls_ms, over_polls_pct, cpu_ms
// (user + system of the whole process, the worker included), cpu_pct of wall, max_rss_kb.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "link/clock.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "update/controller_host.h"
#include "update/firmware_image.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace {

constexpr char16_t kFolder[] = u"/bench";
constexpr std::int64_t kAnswerDelayUs = 300'000;
constexpr std::int64_t kPollPauseUs = 100'000;
constexpr std::int64_t kSequencePausesUs = 300'000 + 7 * 50'000;
constexpr std::size_t kHeaderBytes = 5;

// A window that shows nothing: the timer ticks go to the controller, as a dialog's would.
class QuietHost final : public vlx::ControllerHost {
 public:
  explicit QuietHost(vlx::Clock& clock) : clock_(clock) {}
  vlx::UpdateController* controller = nullptr;
  int ticks = 0;
  void SetProgressPos(int) override {}
  void SetStatusText(std::u16string_view) override {}
  void EnableControl(int, bool) override {}
  void StartTimer(std::uint32_t, std::uint32_t) override {
    running_ = true;
    last_ = clock_.Milliseconds();
  }
  void StopTimer(std::uint32_t) override { running_ = false; }
  void DispatchPendingMessages() override {
    if (!running_ || clock_.Milliseconds() - last_ < vlx::kProgressTimerPeriodMs) return;
    last_ = clock_.Milliseconds();
    ++ticks;
    controller->OnTimer(vlx::kProgressTimerId);
  }

 private:
  vlx::Clock& clock_;
  bool running_ = false;
  std::int64_t last_ = 0;
};

class SilentMessages final : public vlx::OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return {}; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return vlx::IDOK; }
};

class ImageFiles final : public vlx::ProgramFiles {
 public:
  explicit ImageFiles(std::vector<std::uint8_t> image) : image_(std::move(image)) {}
  std::u16string GetProgramFolder() const override { return kFolder; }
  vlx::FileContents ReadFileExclusive(const std::u16string& path) override {
    if (path != vlx::ProgramFilePath(kFolder, vlx::kFirmwareFileName)) return {};
    return {vlx::FileReadStatus::kOk, image_};
  }

 private:
  std::vector<std::uint8_t> image_;
};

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

struct Floors {
  std::int64_t plain_us = kSequencePausesUs;
  std::int64_t with_polls_us = kSequencePausesUs;
  int exchanges = 0;
};

// The two floors from what the unit saw: when each request was complete at the unit and when
// its answer started.
Floors FloorsOf(const vlx::sim::SimulatedUnit& unit) {
  Floors floors;
  const vlx::sim::LineTiming& line = unit.timing();
  for (const vlx::sim::TranscriptEntry* e : unit.transcript().Exchanges()) {
    if (!e->answer_us) continue;
    ++floors.exchanges;
    const std::int64_t turnaround = line.BytesUs(e->request_size) + (*e->answer_us - e->time_us);
    const std::int64_t complete = turnaround + line.BytesUs(e->answer_size);
    const std::int64_t header = turnaround + line.BytesUs(std::min(kHeaderBytes, e->answer_size));
    floors.plain_us += std::max(kAnswerDelayUs, complete);

    // How long a read of the header looks for it: its line time plus the read margin.
    const std::int64_t read_window =
        vlx::sim::kReadMarginMs * 1000 +
        static_cast<std::int64_t>(kHeaderBytes) * vlx::sim::kBitsPerByte * 1'000'000 / vlx::kLineSpeed;
    std::int64_t read_at = kAnswerDelayUs;
    while (header > read_at + read_window) read_at += read_window + kPollPauseUs;
    floors.with_polls_us += std::max(std::max(read_at, header), complete);
  }
  return floors;
}

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> image(vlx::kMinimumImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024));
  }
  return image;
}

// Argument: the RF module's flash-write time per block in ms.
void BM_FullUpdateRun(benchmark::State& bench) {
  vlx::RealClock clock;
  vlx::sim::LineTiming timing;
  timing.emulate_line = true;
  timing.flash_write_ms = static_cast<std::int32_t>(bench.range(0));

  for (auto _ : bench) {
    vlx::sim::SimulatedUnit unit(timing);
    vlx::sim::SimPortLibrary ports(unit, clock);
    SilentMessages messages;
    ImageFiles files(Image());
    vlx::UpdateServices services{ports, clock, messages, files};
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
      break;
    }
    const Floors floors = FloorsOf(unit);
    const auto ms = [](std::int64_t us) { return static_cast<double>(us) / 1000.0; };
    const auto pct = [](std::int64_t part, std::int64_t whole) {
      return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    bench.counters["wall_ms"] = ms(wall_us);
    bench.counters["floor_ms"] = ms(floors.plain_us);
    bench.counters["over_floor_pct"] = pct(wall_us - floors.plain_us, floors.plain_us);
    bench.counters["floor_with_polls_ms"] = ms(floors.with_polls_us);
    bench.counters["over_polls_pct"] = pct(wall_us - floors.with_polls_us, floors.with_polls_us);
    bench.counters["cpu_ms"] = ms(cpu_us);
    bench.counters["cpu_pct"] = pct(cpu_us, wall_us);
    bench.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
    bench.counters["exchanges"] = floors.exchanges;
    bench.counters["steps"] = controller.LastReport().steps;
    bench.counters["ticks"] = host.ticks;
  }
}
BENCHMARK(BM_FullUpdateRun)
    ->Arg(0)
    ->Arg(15)
    ->ArgName("flash_write_ms")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
