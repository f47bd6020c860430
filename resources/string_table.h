// String tables as resources keep them: strings are stored in blocks of 16, block
// (id / 16 + 1) holding ids id & ~15 to (id | 15), each string a 16-bit length in UTF-16
// units followed by that many units, without a terminator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vlx {

// Number of the block resource that holds string `id`.
constexpr std::uint32_t StringBlockId(std::uint32_t id) { return id / 16u + 1u; }

// String `index` (0 to 15) of a block, or nothing when the block does not reach it or the
// string is empty (an empty entry is how a block marks an id it does not define).
std::optional<std::u16string> ReadStringFromBlock(std::span<const std::uint8_t> block,
                                                  std::uint32_t index);

}  // namespace vlx
