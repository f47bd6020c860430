// Icon groups as resources keep them: a group resource lists its images, each stored as a
// separate icon resource that the entry names by number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vlx {

struct IconGroupEntry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t color_count = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t bytes_in_resource = 0;
  std::uint16_t icon_id = 0;  // number of the icon resource with the image
};

// The entries of an icon group resource, or nothing when it is not an icon group (reserved
// field not 0, type not 1) or its entries run past its end.
std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const std::uint8_t> bytes);

}  // namespace vlx
