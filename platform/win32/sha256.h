// SHA-256 of a block of bytes, for the run report: an operator can compare it with the
// checksum that came with the firmware. Here the system's own cryptography (CNG) computes it;
// its text form is link/hex_format.h's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vlx::win32 {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

}  // namespace vlx::win32
