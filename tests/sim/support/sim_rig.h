// A simulated unit on the in-process port library with a fake clock, opened like the updater
// opens its port, plus the helpers that the simulator's tests share.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "link/clock.h"
#include "link/exchange.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "update/operator_messages.h"
#include "tests/common/memory_program_files.h"

namespace vlx::simtest {

using Bytes = std::vector<std::uint8_t>;

// "01 EF 00" to bytes.
Bytes Hex(std::string_view text);

// 32 blocks whose content differs from block to block (and from erased flash).
Bytes TestImage(std::uint8_t seed = 1);
std::array<std::uint32_t, 32> BlockSums(std::span<const std::uint8_t> image);
std::uint32_t SumOf(std::span<const std::uint8_t> bytes);
Bytes Le32(std::uint32_t value);

struct SimRig {
  explicit SimRig(sim::LineTiming timing = {}) : unit(timing) {}

  // Opens the unit's port and flushes it, as the updater does before its first exchange.
  void Open();
  void Close();
  LinkIo io() { return LinkIo{ports, clock, handle}; }

  // An exchange with the base unit / the RF module; `receive` sized generously.
  std::int32_t Exchange(std::span<const std::uint8_t> request, Bytes* data = nullptr);
  std::int32_t ExchangeRf(std::span<const std::uint8_t> inner_request, Bytes* data = nullptr);

  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports{unit, clock};
  PortHandle handle = 0;
};

// The update's requests as the request catalogue lists them, sent with the link's exchanges
// (the driver of the tests, independent of the engine's own sequence). Every block of
// [first, end) except 4-7, 29 and 30 is sent, image blocks 0-3 into flash blocks 4-7 when the
// boot flag read from the unit is not 0; every block of the range is verified with the sum
// that the mapping names, unless `verify_sums` overrides it (by flash block).
struct DriverResult {
  std::int32_t boot_flag = 0;
  std::vector<std::int32_t> results;  // every exchange's result, in order
  std::int32_t last = 0;              // End Flash Write mode's result
};
DriverResult DriveUpdate(SimRig& rig, std::span<const std::uint8_t> image, std::int32_t first,
                         std::int32_t end,
                         const std::vector<std::pair<std::uint8_t, std::uint32_t>>& verify_sums = {});

// What the engine needs besides ports, clock and files, for tests that run its update sequence.
class SilentMessages final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return u"text"; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override {
    ++boxes;
    return IDOK;
  }
  int boxes = 0;
};

}  // namespace vlx::simtest
