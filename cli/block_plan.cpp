#include "cli/block_plan.h"

#include <iomanip>
#include <sstream>

#include "link/frame.h"
#include "update/sequence_rules.h"
#include "update/update_controller.h"

namespace vlx::cli {
namespace {

// Frame sizes on the line: a frame is 7 bytes around its data; a request for the RF module
// is wrapped in a pass-through frame, 7 more.
constexpr std::int64_t kFrame = kFrameOverhead;
constexpr std::int64_t RfFrame(std::int64_t data) { return kFrame + kFrame + data; }
constexpr std::int64_t kSerialAnswerData = 36;
constexpr std::int64_t kBootFlagAnswerData = 4;
constexpr std::int64_t kClosingData = 8;
constexpr std::int64_t kModeData = 4;
constexpr std::int64_t kBlockData = 1024;
constexpr std::int64_t kVerifyData = 4;

DurationEstimate Estimate(std::int32_t sent, std::int32_t verified) {
  DurationEstimate d;
  // Serial number request, UpdateMode, three mode steps, blocks, verifications, boot swap,
  // end of flash-write mode, closing command.
  d.exchanges = 1 + 1 + 3 + sent + verified + 2 + 1;
  d.bytes_sent = kFrame + kFrame + 3 * RfFrame(kModeData) + sent * RfFrame(kBlockData) +
                 verified * RfFrame(kVerifyData) + 2 * RfFrame(kModeData) + kFrame + kClosingData;
  d.bytes_received = kFrame + kSerialAnswerData + kFrame + 2 * RfFrame(0) +
                     RfFrame(kBootFlagAnswerData) + (sent + verified) * RfFrame(0) +
                     2 * RfFrame(0) + kFrame;
  d.answer_delays_ms = d.exchanges * kAnswerDelayPerExchangeMs;
  d.pauses_ms = kSequencePausesMs;
  d.line_ms = LineTimeMsCeil(d.bytes_sent + d.bytes_received);
  d.total_ms = d.answer_delays_ms + d.pauses_ms + d.line_ms;
  return d;
}

std::string SecondsText(std::int64_t ms) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2) << static_cast<double>(ms) / 1000.0 << " s";
  return out.str();
}

std::string SumCell(std::int32_t image_block, std::uint32_t sum) {
  return "image " + std::to_string(image_block) + " (" + std::to_string(sum) + ")";
}

}  // namespace

BlockPlan MakeBlockPlan(const UpdateDescriptor& descriptor,
                        const std::array<std::uint32_t, kBlockSumCount>& sums) {
  BlockPlan plan;
  plan.first_block = descriptor.first_block;
  plan.end_block = descriptor.end_block;
  plan.step_total = StepTotal(descriptor);
  for (std::int32_t block = descriptor.first_block; block < descriptor.end_block; ++block) {
    PlannedBlock p;
    p.block = block;
    p.skipped = IsSkippedBlock(block);
    if (!p.skipped) {
      p.flash_if_clear = FlashBlockFor(block, 0);
      p.flash_if_set = FlashBlockFor(block, 1);
      ++plan.blocks_sent;
    }
    p.sum_image_if_clear = VerifySumIndex(block, 0);
    p.sum_image_if_set = VerifySumIndex(block, 1);
    p.sum_if_clear = sums[static_cast<std::size_t>(p.sum_image_if_clear)];
    p.sum_if_set = sums[static_cast<std::size_t>(p.sum_image_if_set)];
    ++plan.blocks_verified;
    plan.blocks.push_back(p);
  }
  plan.steps_complete = 4 + plan.blocks_sent + plan.blocks_verified;
  plan.duration = Estimate(plan.blocks_sent, plan.blocks_verified);
  return plan;
}

std::string BlockPlanText(const BlockPlan& plan) {
  std::ostringstream out;
  if (plan.blocks.empty()) {
    out << "Block range: empty (first block " << plan.first_block << ", end block "
        << plan.end_block << "): no block is sent or verified.\n";
  } else {
    out << "Block range: " << plan.first_block << " to " << plan.end_block - 1 << " (first block "
        << plan.first_block << ", end block " << plan.end_block << ")\n\n";
    out << "        | image block sent to flash block | flash block verified against the sum of\n"
        << "  block | boot flag 0    boot flag set    | boot flag 0           boot flag set\n"
        << "  ------+---------------------------------+--------------------------------------------\n";
    for (const PlannedBlock& p : plan.blocks) {
      out << "  " << std::setw(5) << p.block << " | ";
      if (p.skipped) {
        out << std::left << std::setw(15) << "skipped" << std::setw(16) << "skipped";
      } else {
        out << std::left << std::setw(15) << p.flash_if_clear << std::setw(16) << p.flash_if_set;
      }
      out << " | " << std::setw(22) << SumCell(p.sum_image_if_clear, p.sum_if_clear)
          << SumCell(p.sum_image_if_set, p.sum_if_set) << std::right << '\n';
    }
    out << '\n';
  }
  std::string skipped;
  for (const PlannedBlock& p : plan.blocks) {
    if (p.skipped) skipped += " " + std::to_string(p.block);
  }
  out << "Blocks sent: " << plan.blocks_sent << (skipped.empty() ? "" : " (skipped:" + skipped + ")")
      << "; blocks verified: " << plan.blocks_verified << '\n';
  out << "Progress steps: a complete run counts " << plan.steps_complete << " of a step total of "
      << plan.step_total << '\n';
  const DurationEstimate& d = plan.duration;
  out << "Expected duration: at least " << SecondsText(d.total_ms) << " (" << d.exchanges
      << " exchanges x " << kAnswerDelayPerExchangeMs << " ms = " << SecondsText(d.answer_delays_ms) << ", pauses "
      << SecondsText(d.pauses_ms) << ", " << d.bytes_sent << " bytes sent and " << d.bytes_received
      << " received at " << kLineSpeed << " baud = " << SecondsText(d.line_ms)
      << "), plus the unit's own time for its RF link and flash programming\n";
  return out.str();
}

nlohmann::json BlockPlanJson(const BlockPlan& plan) {
  nlohmann::json blocks = nlohmann::json::array();
  for (const PlannedBlock& p : plan.blocks) {
    nlohmann::json entry;
    entry["block"] = p.block;
    entry["skipped"] = p.skipped;
    entry["flash_block"] = {{"boot_flag_clear", p.skipped ? nlohmann::json() : nlohmann::json(p.flash_if_clear)},
                            {"boot_flag_set", p.skipped ? nlohmann::json() : nlohmann::json(p.flash_if_set)}};
    entry["verify_sum_of"] = {
        {"boot_flag_clear", {{"image_block", p.sum_image_if_clear}, {"sum", p.sum_if_clear}}},
        {"boot_flag_set", {{"image_block", p.sum_image_if_set}, {"sum", p.sum_if_set}}}};
    blocks.push_back(std::move(entry));
  }
  const DurationEstimate& d = plan.duration;
  return {{"first_block", plan.first_block},
          {"end_block", plan.end_block},
          {"blocks", std::move(blocks)},
          {"blocks_sent", plan.blocks_sent},
          {"blocks_verified", plan.blocks_verified},
          {"step_total", plan.step_total},
          {"steps_complete", plan.steps_complete},
          {"expected_duration_ms", d.total_ms},
          {"duration",
           {{"exchanges", d.exchanges},
            {"bytes_sent", d.bytes_sent},
            {"bytes_received", d.bytes_received},
            {"answer_delays_ms", d.answer_delays_ms},
            {"pauses_ms", d.pauses_ms},
            {"line_ms", d.line_ms}}}};
}

}  // namespace vlx::cli
