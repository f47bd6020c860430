/*
 * Builds checksummed frames the way a peer would send them, and parses the engine's written bytes
 * back into frames. MakeRfAnswer nests a whole RF frame, with its own sum, inside a pass-through
 * frame. DecodeRequest unwraps that nesting, checking both sums. Le32 supplies little-endian
 * fields for frame data.
 */
#include "support/frames.h"

#include "link/frame.h"

namespace vlx::test {

std::vector<std::uint8_t> MakeFrame(std::uint8_t command, std::uint8_t status_or_sub,
                                    std::span<const std::uint8_t> data) {
  // The sum is appended after the header and data it covers, completing the frame.
  std::vector<std::uint8_t> frame = BuildRequest(command, status_or_sub, data);
  AppendSum(frame);
  return frame;
}

std::vector<std::uint8_t> MakeRfAnswer(std::uint8_t inner_command,
                                       std::span<const std::uint8_t> inner_data,
                                       std::uint8_t inner_status, std::uint8_t outer_status) {
  const std::vector<std::uint8_t> inner = MakeFrame(inner_command, inner_status, inner_data);
  // The inner frame, sum included, becomes the data of the outer pass-through frame, so each layer
  // carries its own sum.
  return MakeFrame(kCommandPassThrough, outer_status, inner);
}

std::optional<ParsedFrame> ParseFrame(std::span<const std::uint8_t> bytes) {
  // Anything shorter than the fixed overhead, or not starting with the start byte, cannot be a
  // frame.
  if (bytes.size() < kFrameOverhead || bytes[0] != kStartByte) return std::nullopt;
  const std::size_t length = HeaderDataLength(bytes);
  // Requiring the exact length rejects both truncated frames and trailing bytes.
  if (bytes.size() != kFrameOverhead + length) return std::nullopt;
  // The carried sum follows the data, low byte first.
  const auto carried = static_cast<std::uint16_t>(bytes[kHeaderSize + length] |
                                                  bytes[kHeaderSize + length + 1] << 8);
  // The sum covers the header and data only, not the two sum bytes themselves.
  if (FrameSum(bytes.first(kHeaderSize + length)) != carried) return std::nullopt;
  ParsedFrame frame;
  frame.command = bytes[1];
  frame.sub = bytes[2];
  frame.data.assign(bytes.begin() + kHeaderSize,
                    bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + length));
  return frame;
}

std::optional<WrittenRequest> DecodeRequest(std::span<const std::uint8_t> written) {
  std::optional<ParsedFrame> outer = ParseFrame(written);
  if (!outer) return std::nullopt;
  // Any frame other than a pass-through request is returned as a request to the base unit itself.
  if (outer->command != kCommandPassThrough || outer->sub != kSubPassThrough) {
    return WrittenRequest{false, std::move(*outer)};
  }
  // The pass-through data must itself parse as a whole frame, or nothing is returned.
  std::optional<ParsedFrame> inner = ParseFrame(outer->data);
  if (!inner) return std::nullopt;
  return WrittenRequest{true, std::move(*inner)};
}

// Low byte first: 0x12345678 becomes 0x78, 0x56, 0x34, 0x12.
std::vector<std::uint8_t> Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value & 0xFFu), static_cast<std::uint8_t>((value >> 8) & 0xFFu),
          static_cast<std::uint8_t>((value >> 16) & 0xFFu), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace vlx::test
