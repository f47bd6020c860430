// The --check plan: bank mapping, skipped blocks, the sums each verification carries, and the
// duration's parts; and that the plan says what the update sequence really does.
#include "cli/block_plan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <thread>

#include "link/clock.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "support/cli_rig.h"
#include "update/firmware_image.h"
#include "update/operator_messages.h"
#include "update/update_sequence.h"

namespace vlx::cli {
namespace {

std::array<std::uint32_t, kBlockSumCount> Sums() {
  std::array<std::uint32_t, kBlockSumCount> sums{};
  for (std::size_t i = 0; i < sums.size(); ++i) sums[i] = 1000 + static_cast<std::uint32_t>(i);
  return sums;
}

UpdateDescriptor Range(std::int32_t first, std::int32_t end) {
  UpdateDescriptor d;
  d.first_block = first;
  d.end_block = end;
  return d;
}

TEST(BlockPlanTest, BootBanksSwapPlacesForSendingAndForTheSums) {
  const BlockPlan plan = MakeBlockPlan(Range(2, 10), Sums());
  ASSERT_EQ(plan.blocks.size(), 8u);
  struct Row {
    int block;
    bool skipped;
    int flash_clear, flash_set, sum_clear, sum_set;
  };
  const Row rows[] = {
      {2, false, 2, 6, 2, 6},   {3, false, 3, 7, 3, 7},   {4, true, -1, -1, 4, 0},
      {5, true, -1, -1, 5, 1},  {6, true, -1, -1, 6, 2},  {7, true, -1, -1, 7, 3},
      {8, false, 8, 8, 8, 8},   {9, false, 9, 9, 9, 9},
  };
  for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
    const PlannedBlock& p = plan.blocks[i];
    const Row& r = rows[i];
    EXPECT_EQ(p.block, r.block);
    EXPECT_EQ(p.skipped, r.skipped) << r.block;
    EXPECT_EQ(p.flash_if_clear, r.flash_clear) << r.block;
    EXPECT_EQ(p.flash_if_set, r.flash_set) << r.block;
    EXPECT_EQ(p.sum_image_if_clear, r.sum_clear) << r.block;
    EXPECT_EQ(p.sum_image_if_set, r.sum_set) << r.block;
    EXPECT_EQ(p.sum_if_clear, 1000u + static_cast<std::uint32_t>(r.sum_clear));
    EXPECT_EQ(p.sum_if_set, 1000u + static_cast<std::uint32_t>(r.sum_set));
  }
  EXPECT_EQ(plan.blocks_sent, 4);
  EXPECT_EQ(plan.blocks_verified, 8);
  EXPECT_EQ(plan.steps_complete, 16);
  EXPECT_EQ(plan.step_total, 20);
}

TEST(BlockPlanTest, DurationOfAShortRangeAddsDelaysPausesAndLineTime) {
  const DurationEstimate d = MakeBlockPlan(Range(8, 10), Sums()).duration;
  EXPECT_EQ(d.exchanges, 12);
  EXPECT_EQ(d.answer_delays_ms, 3600);
  EXPECT_EQ(d.pauses_ms, 650);
  // Serial request 7, UpdateMode 7, three mode steps 18 each, two blocks 1038 each, two
  // verifications 18 each, boot swap and end 18 each, closing command 15.
  EXPECT_EQ(d.bytes_sent, 7 + 7 + 54 + 2076 + 36 + 36 + 15);
  // Serial answer 43, UpdateMode 7, mode answers 14, 14, 18, four block and verify answers
  // 14 each, boot swap and end 14 each, closing 7.
  EXPECT_EQ(d.bytes_received, 43 + 7 + 28 + 18 + 56 + 28 + 7);
  EXPECT_EQ(d.line_ms, 1260);  // 2418 bytes of 10 bits at 19200 baud, rounded up
  EXPECT_EQ(d.total_ms, 3600 + 650 + 1260);
}

TEST(BlockPlanTest, TextNamesEveryRowTheSkippedBlocksAndTheDuration) {
  const std::string text = BlockPlanText(MakeBlockPlan(Range(3, 5), Sums()));
  EXPECT_NE(text.find("Block range: 3 to 4 (first block 3, end block 5)"), std::string::npos) << text;
  EXPECT_NE(text.find("      3 | 3              7                | image 3 (1003)        image 7 (1007)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("      4 | skipped        skipped          | image 4 (1004)        image 0 (1000)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Blocks sent: 1 (skipped: 4); blocks verified: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Expected duration: at least "), std::string::npos);
}

TEST(BlockPlanTest, EmptyRangeSendsAndVerifiesNothing) {
  const BlockPlan plan = MakeBlockPlan(Range(10, 8), Sums());
  EXPECT_TRUE(plan.blocks.empty());
  EXPECT_EQ(plan.step_total, 0);
  EXPECT_EQ(plan.duration.exchanges, 8);
  EXPECT_NE(BlockPlanText(plan).find("Block range: empty"), std::string::npos);
  const nlohmann::json j = BlockPlanJson(plan);
  EXPECT_TRUE(j["blocks"].empty());
  EXPECT_EQ(j["expected_duration_ms"], plan.duration.total_ms);
}

// The plan is written apart from the sequence; this holds them together, for both boot flags.
class PlanMatchesSequenceTest : public ::testing::TestWithParam<int> {};

TEST_P(PlanMatchesSequenceTest, BlockAndVerifyRequestsAreThePlans) {
  const int boot_flag = GetParam();
  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports(unit, clock);
  unit.rf_module().SetBootFlag(static_cast<std::uint8_t>(boot_flag));
  struct NoMessages final : OperatorMessages {
    std::u16string LoadResString(std::uint32_t) const override { return {}; }
    std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return IDOK; }
  } messages;
  test::MemoryProgramFiles files;
  UpdateServices services{ports, clock, messages, files};

  SharedUpdateState state;
  state.descriptor = Range(0, 32);
  state.unit_port = static_cast<std::uint16_t>(ports.unit_port());
  state.firmware_image = cli_test::SampleImage();
  state.block_sums = ComputeBlockSums(state.firmware_image);
  ASSERT_GE(RunUpdateSequence(services, state), 0);

  const BlockPlan plan = MakeBlockPlan(state.descriptor, state.block_sums);
  std::vector<int> planned_flash;
  std::vector<std::uint32_t> planned_sums;
  for (const PlannedBlock& p : plan.blocks) {
    if (!p.skipped) planned_flash.push_back(boot_flag ? p.flash_if_set : p.flash_if_clear);
    planned_sums.push_back(boot_flag ? p.sum_if_set : p.sum_if_clear);
  }
  std::vector<int> sent_flash;
  std::vector<std::uint32_t> verified_sums;
  for (const auto& frame : ports.Writes()) {
    if (frame.size() < 12 || frame[1] != 0x9D || frame[2] != 0x02) continue;
    const std::uint8_t inner_command = frame[6];
    if (inner_command == 0xDA) sent_flash.push_back(frame[7]);
    if (inner_command == 0xDC) {
      verified_sums.push_back(static_cast<std::uint32_t>(frame[10] | frame[11] << 8 | frame[12] << 16 |
                                                         frame[13] << 24));
    }
  }
  EXPECT_EQ(sent_flash, planned_flash);
  EXPECT_EQ(verified_sums, planned_sums);
}

INSTANTIATE_TEST_SUITE_P(BootFlags, PlanMatchesSequenceTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace vlx::cli
