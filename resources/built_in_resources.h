// The compiled resource file (.res) of the program's resource script, built into the
// program at build time.
#pragma once

#include <cstdint>
#include <span>

namespace vlx {

// The bytes of the built-in .res file; they live as long as the program.
std::span<const std::uint8_t> BuiltInResBytes();

}  // namespace vlx
