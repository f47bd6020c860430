// The simulated unit's line-speed emulation in real time, and the model's own cost.
//
// With emulation on and a real clock, a block request (1029 bytes before its sum, 1038 on the
// line once wrapped) needs 1038 x 10 bits / 19200 baud = 540.6 ms on the PC link alone. The
// unit then forwards the 1031-byte inner frame to its RF module over the internal link
// (537.0 ms), the module answers in 7 bytes (3.6 ms) and the base unit in 14 (7.3 ms), so the
// updater holds the whole answer about 1088 ms (plus the flash-write time) after it sent.
// The counters report the expected figures beside the measured time.
#include <benchmark/benchmark.h>

#include <vector>

#include "link/clock.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "sim/commands.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kMsPerByte = 10.0 * 1000.0 / 19200.0;

// A unit ready for block writes: update mode, test mode and flash-write mode done.
struct ReadyUnit {
  explicit ReadyUnit(bool emulate, std::int32_t flash_ms = 0) : unit(Timing(emulate, flash_ms)) {
    ports.VexaUsbSerialEx_OpenComm(ports.unit_port(), vlx::kQueueSize, vlx::kQueueSize, vlx::kLineSpeed, handle);
    std::vector<std::uint8_t> receive(vlx::kRfReceiveArea);
    const vlx::LinkIo link = io();
    vlx::ExchangeFrame(link, vlx::BuildRequest(vlx::sim::kCmdUpdateMode, 0, {}), receive);
    vlx::ExchangeRfFrame(link, vlx::BuildRequest(vlx::sim::kCmdTestMode, 0, Bytes{0, 6, 0, 0}), receive);
    vlx::ExchangeRfFrame(link, vlx::BuildRequest(vlx::sim::kCmdFlashWriteMode, 0, Bytes{0, 4, 3, 9}), receive);
  }
  static vlx::sim::LineTiming Timing(bool emulate, std::int32_t flash_ms) {
    vlx::sim::LineTiming t;
    t.emulate_line = emulate;
    t.flash_write_ms = flash_ms;
    return t;
  }
  vlx::LinkIo io() { return vlx::LinkIo{ports, clock, handle}; }

  vlx::RealClock clock;
  vlx::sim::SimulatedUnit unit;
  vlx::sim::SimPortLibrary ports{unit, clock};
  vlx::PortHandle handle = 0;
};

Bytes BlockRequest(std::uint8_t block) {
  return vlx::BuildRequest(vlx::sim::kCmdWriteBlock, block, Bytes(1024, 0x5A));
}

// The whole exchange as the updater makes it: its fixed 300 ms pause and header polling
// included.
void BM_BlockWriteExchange(benchmark::State& state) {
  ReadyUnit ready(true, static_cast<std::int32_t>(state.range(0)));
  std::vector<std::uint8_t> receive(vlx::kRfReceiveArea);
  const Bytes request = BlockRequest(8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlx::ExchangeRfFrame(ready.io(), request, receive));
  }
  state.counters["expected_pc_link_ms"] = 1038 * kMsPerByte;
  state.counters["expected_answer_done_ms"] = (1038 + 1031 + 7 + 14) * kMsPerByte + static_cast<double>(state.range(0));
}
BENCHMARK(BM_BlockWriteExchange)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The line alone: from the write of the wrapped block request until its answer's last byte has
// been read, with no pause of the updater's in between.
void BM_BlockRequestOnTheLine(benchmark::State& state) {
  ReadyUnit ready(true);
  Bytes frame;
  {
    Bytes inner = BlockRequest(8);
    vlx::AppendSum(inner);
    frame = vlx::BuildRequest(vlx::kCommandPassThrough, vlx::kSubPassThrough, inner);
    vlx::AppendSum(frame);
  }
  std::vector<std::uint8_t> answer(14);
  for (auto _ : state) {
    ready.ports.VexaUsbSerialEx_WriteComm(ready.handle, frame);
    std::size_t got = 0;
    while (got < answer.size()) {
      const vlx::PortResult n = ready.ports.VexaUsbSerialEx_ReadComm(
          ready.handle, std::span<std::uint8_t>(answer).subspan(got));
      if (n.value() > 0) got += static_cast<std::size_t>(n.value());
    }
  }
  state.counters["line_bytes"] = static_cast<double>(frame.size());
  state.counters["expected_ms"] = (1038 + 1031 + 7 + 14) * kMsPerByte;
}
BENCHMARK(BM_BlockRequestOnTheLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The model's own work for one block write (decode, forward, program, answer), with the line
// not emulated and a fake clock: what the simulator costs apart from waiting.
void BM_BlockWriteModelCost(benchmark::State& state) {
  vlx::FakeClock clock;
  vlx::sim::SimulatedUnit unit;
  vlx::sim::SimPortLibrary ports{unit, clock};
  vlx::PortHandle handle = 0;
  ports.VexaUsbSerialEx_OpenComm(ports.unit_port(), vlx::kQueueSize, vlx::kQueueSize, vlx::kLineSpeed, handle);
  const vlx::LinkIo io{ports, clock, handle};
  std::vector<std::uint8_t> receive(vlx::kRfReceiveArea);
  vlx::ExchangeFrame(io, vlx::BuildRequest(vlx::sim::kCmdUpdateMode, 0, {}), receive);
  vlx::ExchangeRfFrame(io, vlx::BuildRequest(vlx::sim::kCmdTestMode, 0, Bytes{0, 6, 0, 0}), receive);
  vlx::ExchangeRfFrame(io, vlx::BuildRequest(vlx::sim::kCmdFlashWriteMode, 0, Bytes{0, 4, 3, 9}), receive);
  const Bytes request = BlockRequest(8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlx::ExchangeRfFrame(io, request, receive));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1038);
}
BENCHMARK(BM_BlockWriteModelCost);

}  // namespace
