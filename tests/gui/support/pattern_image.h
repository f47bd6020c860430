// A firmware image for the windows' tests.
#pragma once

#include <cstdint>
#include <vector>

namespace vlx::gui_test {

// A firmware image of 32 blocks whose bytes differ from block to block.
std::vector<std::uint8_t> PatternImage();

}  // namespace vlx::gui_test
