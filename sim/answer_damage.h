// Damage that fault injection does to an answer frame on its way to the PC.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/fault_plan.h"

namespace vlx::sim {

struct DamagedAnswer {
  std::vector<std::uint8_t> bytes;  // what goes on the line
  bool vanish = false;              // the device vanishes once these bytes are out
};

// Applies the line damage of `actions` to the whole answer `frame`, in this order: wrong
// command byte and longer length field (each with the sum made to agree, so that only the
// damage named shows), wrong sum, missing tail, noise in front, vanishing part-way.
DamagedAnswer DamageAnswer(std::vector<std::uint8_t> frame, const FaultActions& actions);

// The noise bytes that go before an answer: a fixed pattern that never holds a start byte.
std::vector<std::uint8_t> NoiseBytes(std::size_t count);

}  // namespace vlx::sim
