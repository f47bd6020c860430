// Building the answers a peer sends and reading back the requests the engine wrote, for the
// engine's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vlx::test {

// A whole frame with its sum: start byte, `command`, `status_or_sub`, length, `data`, sum.
std::vector<std::uint8_t> MakeFrame(std::uint8_t command, std::uint8_t status_or_sub,
                                    std::span<const std::uint8_t> data = {});

// The base unit's answer to a pass-through request: an accepted 0x9D answer (or one with
// `outer_status`) whose data is the RF module's whole answer frame.
std::vector<std::uint8_t> MakeRfAnswer(std::uint8_t inner_command,
                                       std::span<const std::uint8_t> inner_data = {},
                                       std::uint8_t inner_status = 0x06,
                                       std::uint8_t outer_status = 0x06);

// One frame as read back from the wire.
struct ParsedFrame {
  std::uint8_t command = 0;
  std::uint8_t sub = 0;  // sub byte of a request, status byte of an answer
  std::vector<std::uint8_t> data;
};
// Parses a whole frame; nothing when the start byte, length or sum is wrong or bytes trail.
std::optional<ParsedFrame> ParseFrame(std::span<const std::uint8_t> bytes);

// A request the engine wrote: to the base unit itself, or to the RF module inside a
// pass-through frame (both sums checked).
struct WrittenRequest {
  bool to_rf = false;
  ParsedFrame frame;  // the inner frame when to_rf
};
std::optional<WrittenRequest> DecodeRequest(std::span<const std::uint8_t> written);

// Little-endian 32-bit value as four bytes.
std::vector<std::uint8_t> Le32(std::uint32_t value);

}  // namespace vlx::test
