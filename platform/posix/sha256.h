// SHA-256 of a block of bytes, for the run report: an operator can compare it with the
// checksum that came with the firmware. One narrow function so that each platform supplies
// it from its own library (here nettle); its text form is link/hex_format.h's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vlx::posix {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

}  // namespace vlx::posix
