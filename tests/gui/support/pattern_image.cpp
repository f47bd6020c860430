/*
 * Builds a 32 KiB test image split into 1024-byte blocks.
 */
#include "support/pattern_image.h"

namespace vlx::gui_test {

std::vector<std::uint8_t> PatternImage() {
  std::vector<std::uint8_t> image(32 * 1024);
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Byte 1024 gives 7168 + 1, masked to 1.
    image[i] = static_cast<std::uint8_t>((i * 7 + i / 1024) & 0xFF);
  }
  return image;
}

}  // namespace vlx::gui_test
