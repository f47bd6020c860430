// What an update run will do with the blocks of the control file's range, for --check: which
// image block goes to which flash block under either boot flag, which blocks are skipped,
// which flash block is verified against which block sum, and how long a run takes at least.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/update_descriptor.h"
#include "update/update_state.h"

namespace vlx::cli {

// One block of the range. "Clear" is a boot flag of 0, "set" any other value.
struct PlannedBlock {
  std::int32_t block = 0;
  bool skipped = false;               // not sent (still verified)
  std::int32_t flash_if_clear = -1;   // flash block that receives image block `block`; -1: skipped
  std::int32_t flash_if_set = -1;
  // The verify request for flash block `block` carries the sum of this image block.
  std::int32_t sum_image_if_clear = 0;
  std::int32_t sum_image_if_set = 0;
  std::uint32_t sum_if_clear = 0;
  std::uint32_t sum_if_set = 0;
};

// A lower bound for a complete run on a real unit: every exchange waits 300 ms after sending,
// the sequence pauses, and every frame takes its time on the line at 19200 baud. The unit's
// own time (its link to the RF module, flash programming) comes on top.
struct DurationEstimate {
  std::int32_t exchanges = 0;         // identification included
  std::int64_t bytes_sent = 0;
  std::int64_t bytes_received = 0;    // answers of a willing unit
  std::int64_t answer_delays_ms = 0;
  std::int64_t pauses_ms = 0;
  std::int64_t line_ms = 0;
  std::int64_t total_ms = 0;
};

struct BlockPlan {
  std::int32_t first_block = 0;
  std::int32_t end_block = 0;
  std::vector<PlannedBlock> blocks;
  std::int32_t blocks_sent = 0;
  std::int32_t blocks_verified = 0;
  std::int32_t step_total = 0;        // what the progress bar divides by
  std::int32_t steps_complete = 0;    // what a complete run counts (skipped blocks not)
  DurationEstimate duration;
};

// The plan for a range that CheckBlockRange accepts (0 <= first, end <= 32); an end at or
// below the first block gives an empty range.
BlockPlan MakeBlockPlan(const UpdateDescriptor& descriptor,
                        const std::array<std::uint32_t, kBlockSumCount>& sums);

std::string BlockPlanText(const BlockPlan& plan);
nlohmann::json BlockPlanJson(const BlockPlan& plan);

}  // namespace vlx::cli
