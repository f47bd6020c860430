// Frame layout shared by requests and answers: start byte, command, sub/status byte, 16-bit
// little-endian data length, data, and a 16-bit little-endian additive sum over the rest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vlx {

inline constexpr std::uint8_t kStartByte = 0x01;
inline constexpr std::size_t kHeaderSize = 5;
inline constexpr std::size_t kSumSize = 2;
inline constexpr std::size_t kFrameOverhead = kHeaderSize + kSumSize;

// Status bytes of an answer.
inline constexpr std::uint8_t kStatusAccepted = 0x06;
inline constexpr std::uint8_t kStatusRefused09 = 0x09;
inline constexpr std::uint8_t kStatusRefused0F = 0x0F;
inline constexpr std::uint8_t kStatusNak = 0x15;
// An answer with this command byte passes whatever its status byte holds.
inline constexpr std::uint8_t kCommandAnyStatus = 0x41;

// Pass-through: command 0x9D with sub byte 0x02 carries a whole frame for the RF module.
inline constexpr std::uint8_t kCommandPassThrough = 0x9D;
inline constexpr std::uint8_t kSubPassThrough = 0x02;

// 16-bit additive sum (modulo 65536, no complement) of the first `count` bytes of `bytes`.
// A count of zero or less gives 0; a count beyond the span is clipped to it.
std::uint16_t FrameSum(std::span<const std::uint8_t> bytes, std::int32_t count);
inline std::uint16_t FrameSum(std::span<const std::uint8_t> bytes) {
  return FrameSum(bytes, static_cast<std::int32_t>(bytes.size()));
}

// Builds header and data of a request (5 + data.size() bytes, no sum).
std::vector<std::uint8_t> BuildRequest(std::uint8_t command, std::uint8_t sub,
                                       std::span<const std::uint8_t> data);

// Appends the FrameSum of `frame`, low byte first.
void AppendSum(std::vector<std::uint8_t>& frame);

// Reads the 16-bit little-endian data length from header bytes 3 and 4.
inline std::uint16_t HeaderDataLength(std::span<const std::uint8_t> header) {
  return static_cast<std::uint16_t>(header[3] | (header[4] << 8));
}

}  // namespace vlx
