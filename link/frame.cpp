#include "link/frame.h"

#include <algorithm>

namespace vlx {

std::uint16_t FrameSum(std::span<const std::uint8_t> bytes, std::int32_t count) {
  if (count <= 0) return 0;
  const auto n = std::min(bytes.size(), static_cast<std::size_t>(count));
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += bytes[i];
  return static_cast<std::uint16_t>(total & 0xFFFFu);
}

std::vector<std::uint8_t> BuildRequest(std::uint8_t command, std::uint8_t sub,
                                       std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> frame;
  frame.reserve(kHeaderSize + data.size() + kSumSize);
  const auto length = static_cast<std::uint16_t>(data.size());
  frame.push_back(kStartByte);
  frame.push_back(command);
  frame.push_back(sub);
  frame.push_back(static_cast<std::uint8_t>(length & 0xFFu));
  frame.push_back(static_cast<std::uint8_t>(length >> 8));
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

void AppendSum(std::vector<std::uint8_t>& frame) {
  const std::uint16_t sum = FrameSum(frame);
  frame.push_back(static_cast<std::uint8_t>(sum & 0xFFu));
  frame.push_back(static_cast<std::uint8_t>(sum >> 8));
}

}  // namespace vlx
