/*
 * Cuts a byte stream into frames incrementally. Feed keeps a partial frame and any pending noise
 * across calls, so a frame may span several chunks. It reports noise, good frames and frames with
 * a wrong sum, each with the offset in the current chunk where it ends. DropPartial discards an
 * unfinished frame.
 */
#include "sim/frame_decoder.h"

#include "link/frame.h"

namespace vlx::sim {

std::vector<DecoderEvent> FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<DecoderEvent> events;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t byte = bytes[i];
    // Outside a frame, only a start byte begins one; inside a frame, a start byte is plain data.
    if (partial_.empty()) {
      if (byte != kStartByte) {
        noise_.push_back(byte);
        continue;
      }
      if (!noise_.empty()) {
        events.push_back({DecoderEvent::Kind::kNoise, std::move(noise_), i});
        // The clear is needed because a moved-from vector's contents are unspecified.
        noise_.clear();
      }
    }
    partial_.push_back(byte);
    if (partial_.size() < kHeaderSize) continue;
    // The total comes from the length field, so a frame with a bad sum is still consumed whole
    // before a new start byte is looked for.
    const std::size_t total = kFrameOverhead + HeaderDataLength(partial_);
    if (partial_.size() < total) continue;

    const std::size_t body = total - kSumSize;
    const auto carried = static_cast<std::uint16_t>(partial_[body] | (partial_[body + 1] << 8));
    const bool sum_ok = FrameSum(std::span<const std::uint8_t>(partial_).first(body)) == carried;
    events.push_back({sum_ok ? DecoderEvent::Kind::kFrame : DecoderEvent::Kind::kBadSum,
                      std::move(partial_), i + 1});
    partial_.clear();
  }
  // Noise is reported as soon as it is known to be noise, so that a transcript shows it even
  // when no frame follows.
  if (!noise_.empty()) {
    events.push_back({DecoderEvent::Kind::kNoise, std::move(noise_), bytes.size()});
    noise_.clear();
  }
  return events;
}

std::vector<std::uint8_t> FrameDecoder::DropPartial() {
  std::vector<std::uint8_t> dropped = std::move(partial_);
  partial_.clear();
  return dropped;
}

}  // namespace vlx::sim
