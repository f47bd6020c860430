// The resource directory of a PE32 or PE32+ image (a DLL file as it lies on disk): the DOS
// header leads to the PE signature, the file header and the optional header, whose data
// directory 2 gives the address of the resource directory; the section table maps such
// addresses to file offsets. The resource directory is a three-level tree (type, name,
// language) of directory tables whose leaves describe each resource's data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "resources/resource_table.h"

namespace vlx {

// Index of the numbered resources of the image, the first language of each; nothing when
// the bytes are not a PE image or any part of its headers or resource tree is damaged
// (out of the file or its section, a table met twice, a subtree deeper than three levels,
// more entries than a real library could hold). An image without a resource directory
// gives an empty index.
std::optional<ResourceTable> IndexPeResources(std::span<const std::uint8_t> bytes);

}  // namespace vlx
