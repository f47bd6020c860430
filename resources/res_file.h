// The compiled resource file format (.res): a sequence of records, each a header (data
// size, header size, type and name as number or text, data version, memory flags,
// language, version, characteristics) followed by the data, every record starting on a
// four-byte boundary. The file opens with an empty record (type 0, name 0, no data), which
// marks it as a 32-bit resource file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "resources/resource_table.h"

namespace vlx {

// Index of the numbered resources of a .res file, or nothing when the bytes are not one or
// a record runs past the end of the file.
std::optional<ResourceTable> IndexResFile(std::span<const std::uint8_t> bytes);

}  // namespace vlx
