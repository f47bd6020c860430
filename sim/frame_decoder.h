// Assembles request frames from the byte stream that reaches the simulated unit: hunts for
// the start byte, takes the length from the header, waits for data and sum, and checks the
// sum. Bytes before a start byte are reported as noise; a frame whose sum does not match is
// reported as such, whole, and the hunt goes on after it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vlx::sim {

struct DecoderEvent {
  enum class Kind {
    kFrame,   // a complete frame whose sum matches
    kBadSum,  // a complete frame (by its length field) whose sum does not match
    kNoise,   // bytes that came before a start byte and belong to no frame
  };
  Kind kind = Kind::kFrame;
  std::vector<std::uint8_t> bytes;  // the frame with its sum, or the noise
  // One past the event's last byte, as an offset into the span of the Feed that completed
  // it (0 when the event's last byte came in an earlier Feed).
  std::size_t end = 0;
};

class FrameDecoder {
 public:
  // Takes the next bytes of the stream and returns what they completed, in stream order.
  std::vector<DecoderEvent> Feed(std::span<const std::uint8_t> bytes);

  // True while a frame has begun and not yet completed.
  [[nodiscard]] bool InFrame() const { return !partial_.empty(); }

  // Drops a frame that stopped arriving (the peer gave up or closed) and returns its bytes.
  std::vector<std::uint8_t> DropPartial();

 private:
  std::vector<std::uint8_t> partial_;  // from the start byte on
  std::vector<std::uint8_t> noise_;    // collected until the next start byte
};

}  // namespace vlx::sim
