// SHA-256 of a block of bytes, for the run report: an operator can compare it with the
// checksum that came with the firmware. Here the system's own cryptography (CNG) computes it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vlx::win32 {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

// The digest as 64 lower-case hex digits, as sha256sum prints it.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace vlx::win32
