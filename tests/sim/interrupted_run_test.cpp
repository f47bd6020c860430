// A run cut off at every exchange in turn, in process on the fake clock: the updater's port
// stops taking requests once the unit has answered exchange N of a full run, so nothing of the
// run reaches the unit after that (as when the updater is killed; the process kills themselves
// are proven end to end in tests/e2e). The simulated module must still hold a boot bank that
// starts (the old boot blocks or the new ones, never a half written active bank), and the next
// run on the same unit, from a fresh start of the updater, must complete and leave the new image
// active.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"
#include "sim/rf_module.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/quiet_host.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/program_files.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace vlx {
namespace {

constexpr char16_t kFolder[] = u"/srv/cut";

// Blocks 0 to 9: the boot bank's four blocks, the skipped 4 to 7, and 8 and 9.
// Exchanges of the whole run: the serial number (1), UpdateMode (2), TestMode ON (3), FLASH
// Write mode (4), Get Boot Flg (5), six block writes (6-11), ten verifications (12-21),
// BootSwap (22), End Flash Write mode (23), the closing command (24).
constexpr int kExchangesOfARun = 24;
constexpr int kBootSwap = 22;
constexpr int kEndFlashWrite = 23;
constexpr std::int32_t kFirstBlock = 0;
constexpr std::int32_t kEndBlock = 10;

using Bytes = std::vector<std::uint8_t>;

// A 32-block image of its own for each generation: every block's sum differs between them.
Bytes Image(unsigned generation) {
  std::mt19937 random(generation);
  Bytes image(32 * 1024);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random() & 0xFFu);
  return image;
}

std::uint32_t BlockSum(const Bytes& image, std::size_t block) {
  std::uint32_t sum = 0;
  for (std::size_t i = block * 1024; i < (block + 1) * 1024; ++i) sum += image[i];
  return sum;
}

// The old flash: both boot banks hold the old image's boot blocks, the rest the old image.
Bytes OldFlash() {
  Bytes flash = Image(1);
  std::copy(flash.begin(), flash.begin() + 4 * 1024, flash.begin() + 4 * 1024);
  return flash;
}

// Which boot blocks the active bank holds: "old", "new", or "neither".
std::string ActiveBank(const sim::RfModule& rf, const Bytes& old_flash, const Bytes& image) {
  bool is_old = true;
  bool is_new = true;
  const auto bank = static_cast<std::size_t>(rf.active_bank());
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t sum = rf.BlockSum(bank * 4 + i);
    is_old = is_old && sum == BlockSum(old_flash, i);
    is_new = is_new && sum == BlockSum(image, i);
  }
  return is_new ? "new" : is_old ? "old" : "neither";
}

// The updater's port, which stops taking requests once the unit has taken `cut_after` of them:
// every later write fails as a port whose device is gone, so the unit never sees it.
class StoppingPorts final : public PortLibrary {
 public:
  StoppingPorts(sim::SimPortLibrary& ports, const sim::SimulatedUnit& unit, std::uint64_t cut_after)
      : ports_(ports), unit_(unit), cut_after_(cut_after) {}

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override {
    return ports_.VexaUsbSerialEx_CheckPort(usb_id, table);
  }
  std::string DeviceName(std::int32_t port) const override { return ports_.DeviceName(port); }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override {
    return ports_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
  }
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override {
    return ports_.OpenDevice(device, rx_queue, tx_queue, line_speed, handle);
  }
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override { return ports_.VexaUsbSerialEx_CloseComm(handle); }
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override {
    return ports_.VexaUsbSerialEx_FlushComm(handle, selector);
  }
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override {
    if (unit_.exchanges() >= cut_after_) return PortResult::Failed(PortFailure::kGone);
    return ports_.VexaUsbSerialEx_WriteComm(handle, bytes);
  }
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override {
    return ports_.VexaUsbSerialEx_ReadComm(handle, buffer);
  }
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override {
    return ports_.ReadCommWithin(handle, buffer, wait_ms);
  }

 private:
  sim::SimPortLibrary& ports_;
  const sim::SimulatedUnit& unit_;
  std::uint64_t cut_after_;
};

// One start of the updater: its own state and controller, as a new process has; the unit,
// its port library and the clock outlive it.
RunReport RunUpdater(PortLibrary& ports, Clock& clock, const Bytes& image) {
  test::MemoryProgramFiles files{kFolder};
  files.PutAt(ProgramFilePath(kFolder, kFirmwareFileName), image);
  test::SilentMessages messages;
  UpdateServices services{ports, clock, messages, files};
  SharedUpdateState state;
  state.descriptor.title = u"CUT";
  state.descriptor.version = u"2.0";
  state.descriptor.region = u"EU";
  state.descriptor.first_block = kFirstBlock;
  state.descriptor.end_block = kEndBlock;
  state.step_total = StepTotal(state.descriptor);
  test::QuietHost host{clock};
  UpdateController controller{host, services, state, kFolder};
  host.controller = &controller;
  controller.StartUpdate();
  return controller.LastReport();
}

class InterruptedRun : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedRun, LeavesABootableBankAndTheNextRunCompletes) {
  const auto cut_after = static_cast<std::uint64_t>(GetParam());
  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary unit_ports{unit, clock};
  const Bytes old_flash = OldFlash();
  const Bytes image = Image(2);
  unit.rf_module().LoadFlash(old_flash);

  StoppingPorts cut_ports{unit_ports, unit, cut_after};
  const RunReport cut = RunUpdater(cut_ports, clock, image);
  ASSERT_EQ(unit.exchanges(), cut_after) << "the unit took more or fewer requests than the cut lets through";
  EXPECT_EQ(unit_ports.open_ports(), 0u) << "the cut run left its port open";
  // The run's result is that of its last request to the RF module: the closing command that
  // follows it is not judged, so a cut before that command still reports success.
  EXPECT_EQ(cut.outcome == RunOutcome::kSucceeded, cut_after >= kEndFlashWrite);
  const std::string bank_after_cut = ActiveBank(unit.rf_module(), old_flash, image);
  EXPECT_TRUE(bank_after_cut == "old" || bank_after_cut == "new") << bank_after_cut;
  // Once the unit has swapped its boot bank, the bank it starts from holds the new boot blocks.
  EXPECT_EQ(bank_after_cut, cut_after >= kBootSwap ? "new" : "old");

  // The next run on the same unit, from its start.
  const std::uint64_t before_next = unit.exchanges();
  const RunReport next = RunUpdater(unit_ports, clock, image);
  EXPECT_EQ(next.outcome, RunOutcome::kSucceeded) << "result " << next.sequence_result;
  EXPECT_EQ(next.sequence_result >= 0, true);
  EXPECT_EQ(unit.exchanges() - before_next, static_cast<std::uint64_t>(kExchangesOfARun));
  EXPECT_EQ(ActiveBank(unit.rf_module(), old_flash, image), "new");
  for (const std::size_t block : {8u, 9u}) {
    EXPECT_EQ(unit.rf_module().BlockSum(block), BlockSum(image, block)) << block;
  }
  ASSERT_TRUE(unit.base_unit().closing_code().has_value());
  EXPECT_EQ(unit_ports.open_ports(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryExchange, InterruptedRun, ::testing::Range(1, kExchangesOfARun + 1));

}  // namespace
}  // namespace vlx
