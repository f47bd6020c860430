/*
 * Turns a well-formed answer frame into the bytes that fault injection puts on the line.
 * DamageAnswer applies the actions in a fixed order, using Resum after header edits and NoiseBytes
 * for the prefix, and returns the bytes with a flag saying whether the device vanishes after them.
 */
#include "sim/answer_damage.h"

#include <algorithm>
#include <array>

#include "link/frame.h"

namespace vlx::sim {
namespace {

// Drops the trailing sum and appends a fresh one over what remains, so the frame must still end in
// its own sum when this is called.
void Resum(std::vector<std::uint8_t>& frame) {
  frame.resize(frame.size() - kSumSize);
  AppendSum(frame);
}

}  // namespace

std::vector<std::uint8_t> NoiseBytes(std::size_t count) {
  static constexpr std::array<std::uint8_t, 6> kPattern{0xFF, 0x00, 0xAA, 0x55, 0x7E, 0x80};
  std::vector<std::uint8_t> noise(count);
  for (std::size_t i = 0; i < count; ++i) noise[i] = kPattern[i % kPattern.size()];
  return noise;
}

DamagedAnswer DamageAnswer(std::vector<std::uint8_t> frame, const FaultActions& actions) {
  if (actions.wrong_command) {
    // The default flips the top bit of the request's command, e.g. 0xEF becomes 0x6F.
    frame[1] = actions.command.value_or(static_cast<std::uint8_t>(frame[1] ^ 0x80u));
    Resum(frame);
  }
  if (actions.length_excess) {
    const std::size_t promised =
        std::min<std::size_t>(HeaderDataLength(frame) + *actions.length_excess, 0xFFFF);
    frame[3] = static_cast<std::uint8_t>(promised & 0xFFu);
    frame[4] = static_cast<std::uint8_t>(promised >> 8);
    Resum(frame);
  }
  if (actions.bad_sum) {
    // Comes after both resums, which would otherwise overwrite the flipped low sum byte.
    frame[frame.size() - 2] = static_cast<std::uint8_t>(frame[frame.size() - 2] ^ 0xFFu);
  }
  if (actions.short_by) {
    // At least the start byte goes out, so that the answer is short rather than missing.
    const std::size_t cut = std::min(*actions.short_by, frame.size() - 1);
    frame.resize(frame.size() - cut);
  }
  if (actions.noise) {
    std::vector<std::uint8_t> noisy = NoiseBytes(*actions.noise);
    noisy.insert(noisy.end(), frame.begin(), frame.end());
    frame = std::move(noisy);
  }
  DamagedAnswer out;
  if (actions.vanish) {
    // Runs after noise is added, so the count includes noise bytes: a 10-byte frame with 4 noise
    // bytes keeps 7 by default.
    const std::size_t keep = std::min(actions.vanish_after.value_or(frame.size() / 2), frame.size());
    frame.resize(keep);
    out.vanish = true;
  }
  out.bytes = std::move(frame);
  return out;
}

}  // namespace vlx::sim
