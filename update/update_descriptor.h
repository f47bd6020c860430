// What the update control file names: title (with the caption suffix), version, region and
// the block range [first_block, end_block). -1 marks a block not written in digits.
#pragma once

#include <cstdint>
#include <string>

namespace vlx {

struct UpdateDescriptor {
  std::u16string title;
  std::u16string version;
  std::u16string region;
  std::int32_t first_block = 0;
  std::int32_t end_block = 0;

  friend bool operator==(const UpdateDescriptor&, const UpdateDescriptor&) = default;
};

}  // namespace vlx
