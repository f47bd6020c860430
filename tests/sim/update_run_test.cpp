// Whole updates against the simulated unit: the catalogue's requests sent by a driver in the
// test, and the engine's own update sequence. The image must end up in the bank that the boot
// flag names, and the swap must happen only when every written block verified.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "build_settings.h"
#include "sim/rf_module.h"
#include "support/sim_rig.h"
#include "update/update_sequence.h"

namespace vlx::simtest {
namespace {

bool FlashHolds(const sim::RfModule& rf, std::size_t flash_block, std::span<const std::uint8_t> image,
                std::size_t image_block) {
  const auto block = rf.Block(flash_block);
  return std::equal(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(image_block * 1024));
}

// Image blocks 0-3 in the bank that was to be written, 8-28 and 31 in place, the bank switched.
void ExpectImageInBank(const sim::RfModule& rf, std::span<const std::uint8_t> image, int written_bank) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(FlashHolds(rf, static_cast<std::size_t>(written_bank) * 4 + i, image, i)) << "image block " << i;
  }
  for (std::size_t i = 8; i < 32; ++i) {
    if (i == 29 || i == 30) continue;
    EXPECT_TRUE(FlashHolds(rf, i, image, i)) << "block " << i;
  }
  EXPECT_EQ(rf.active_bank(), written_bank);
  EXPECT_EQ(rf.swaps(), 1u);
  // The bank left behind is the one to write next.
  EXPECT_EQ(rf.boot_flag(), written_bank == 0 ? 1 : 0);
}

class DriverUpdate : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(DriverUpdate, LeavesTheImageInTheBankTheBootFlagNames) {
  const std::uint8_t flag = GetParam();
  SimRig rig;
  rig.unit.rf_module().SetBootFlag(flag);
  const int bank_to_write = flag == 0 ? 0 : 1;
  const int old_active = rig.unit.rf_module().active_bank();
  ASSERT_NE(old_active, bank_to_write);
  const Bytes image = TestImage();
  rig.Open();

  const DriverResult run = DriveUpdate(rig, image, 0, 32);
  EXPECT_EQ(run.boot_flag, flag);
  EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(), [](std::int32_t r) { return r >= 0; }));
  EXPECT_EQ(run.last, 7);
  ExpectImageInBank(rig.unit.rf_module(), image, bank_to_write);
  // The bank that was running is untouched (still erased here).
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rig.unit.rf_module().BlockSum(static_cast<std::size_t>(old_active) * 4 + i), 1024u * 0xFF);
  }
  ASSERT_TRUE(rig.unit.base_unit().closing_code().has_value());
  EXPECT_EQ(*rig.unit.base_unit().closing_code(), Bytes({'V', 'L', 'X', 'R', 'F', '8', '8', '0'}));
}

INSTANTIATE_TEST_SUITE_P(BootFlag, DriverUpdate, ::testing::Values(0, 1, 0x80));

TEST(DriverUpdate, AMismatchedVerifyIsRefusedAndTheSwapDoesNotHappen) {
  SimRig rig;
  const Bytes image = TestImage();
  rig.Open();
  const DriverResult run = DriveUpdate(rig, image, 0, 32, {{9, 12345}});

  // The updater sees only the outer answers: all of them accepted.
  EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(), [](std::int32_t r) { return r >= 0; }));
  const auto exchanges = rig.unit.transcript().Exchanges();
  const auto verify9 = std::find_if(exchanges.begin(), exchanges.end(), [](const sim::TranscriptEntry* e) {
    return e->name == "verify" && e->block == 9;
  });
  ASSERT_NE(verify9, exchanges.end());
  EXPECT_EQ((*verify9)->status, 0x06);
  EXPECT_EQ((*verify9)->inner_status, 0x15);
  EXPECT_FALSE((*verify9)->accepted);
  const auto swap = std::find_if(exchanges.begin(), exchanges.end(),
                                 [](const sim::TranscriptEntry* e) { return e->name == "boot-swap"; });
  ASSERT_NE(swap, exchanges.end());
  EXPECT_EQ((*swap)->inner_status, 0x15);
  EXPECT_NE((*swap)->result.find("block 9 failed verification"), std::string::npos) << (*swap)->result;

  EXPECT_EQ(rig.unit.rf_module().swaps(), 0u);
  EXPECT_EQ(rig.unit.rf_module().active_bank(), 1);
  EXPECT_EQ(rig.unit.rf_module().boot_flag(), 0);
}

// The engine's own sequence over the simulated unit.
class EngineUpdate : public ::testing::Test {
 protected:
  EngineUpdate() : services_{rig_.ports, rig_.clock, messages_, files_} {
    state_.descriptor.first_block = 0;
    state_.descriptor.end_block = 32;
    state_.firmware_image = image_;
    state_.image_loaded = true;
    const auto sums = BlockSums(image_);
    std::copy(sums.begin(), sums.end(), state_.block_sums.begin());
    state_.unit_port = static_cast<std::uint16_t>(rig_.ports.unit_port());
  }

  std::int32_t Run() { return RunUpdateSequence(services_, state_); }

  SimRig rig_;
  Bytes image_ = TestImage(7);
  SilentMessages messages_;
  test::MemoryProgramFiles files_{u"/nowhere"};
  UpdateServices services_;
  SharedUpdateState state_;
};

TEST_F(EngineUpdate, TwoRunsWriteBothBanksInTurn) {
  ASSERT_EQ(Run(), 7);
  EXPECT_EQ(state_.boot_flag, 0);
  ExpectImageInBank(rig_.unit.rf_module(), image_, 0);
  EXPECT_EQ(rig_.ports.open_ports(), 0u);
  EXPECT_EQ(rig_.unit.sessions(), 1u);
  const auto& code = rig_.unit.base_unit().closing_code();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(std::memcmp(code->data(), settings::kClosingCode, 8), 0);

  // The next run reads the flipped boot flag and writes the other bank.
  image_ = TestImage(9);
  state_.firmware_image = image_;
  const auto sums = BlockSums(image_);
  std::copy(sums.begin(), sums.end(), state_.block_sums.begin());
  ASSERT_EQ(Run(), 7);
  EXPECT_EQ(state_.boot_flag, 1);
  EXPECT_EQ(rig_.unit.rf_module().active_bank(), 1);
  EXPECT_EQ(rig_.unit.rf_module().swaps(), 2u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(FlashHolds(rig_.unit.rf_module(), 4 + i, image_, i));
  EXPECT_EQ(rig_.unit.sessions(), 2u);
}

// The RF module refuses one block write. The updater judges only the base unit's outer
// answers, so the run reports success either way; the transcript is where it shows. A boot
// bank block missing keeps the module from swapping; a missing block outside the banks is
// not something the module can know of, and the swap goes ahead.
struct RefusedWrite {
  std::uint8_t block;
  std::uint32_t swaps;
};
class EngineUpdateRefusedWrite : public EngineUpdate, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(EngineUpdateRefusedWrite, ShowsOnlyInTheTranscript) {
  const RefusedWrite c = GetParam();
  auto fault = sim::ParseFault("write:block=" + std::to_string(c.block) + ":inner-status");
  ASSERT_TRUE(fault.fault) << fault.error;
  rig_.unit.faults().Add(*fault.fault);

  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(rig_.unit.rf_module().swaps(), c.swaps);
  EXPECT_EQ(rig_.unit.rf_module().blocks()[c.block].writes, 0u);
  EXPECT_EQ(rig_.unit.rf_module().blocks()[c.block].last_verify, sim::VerifyState::kFailed);
  int refused = 0;
  for (const sim::TranscriptEntry* e : rig_.unit.transcript().Exchanges()) {
    if (e->block == c.block) {
      EXPECT_EQ(e->status, 0x06);
      EXPECT_EQ(e->inner_status, 0x15);
      ++refused;
    }
  }
  EXPECT_EQ(refused, 2);  // the write (by the fault) and its verification (by the module)
}

INSTANTIATE_TEST_SUITE_P(Blocks, EngineUpdateRefusedWrite,
                         ::testing::Values(RefusedWrite{2, 0}, RefusedWrite{9, 1}));

TEST_F(EngineUpdate, AStepThatGetsNoAnswerStopsTheRunButTheClosingCommandIsSent) {
  auto fault = sim::ParseFault("flash-write:no-answer");
  ASSERT_TRUE(fault.fault) << fault.error;
  rig_.unit.faults().Add(*fault.fault);

  EXPECT_EQ(Run(), -11);
  const auto exchanges = rig_.unit.transcript().Exchanges();
  ASSERT_EQ(exchanges.size(), 4u);
  EXPECT_EQ(exchanges[2]->name, "flash-write");
  EXPECT_FALSE(exchanges[2]->answer_us.has_value());
  EXPECT_EQ(exchanges[3]->name, "closing");
  EXPECT_EQ(rig_.unit.rf_module().swaps(), 0u);
}

}  // namespace
}  // namespace vlx::simtest
