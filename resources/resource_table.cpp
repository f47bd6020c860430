#include "resources/resource_table.h"

#include <limits>
#include <utility>

#include "resources/dialog_template_parser.h"
#include "resources/icon_group.h"
#include "resources/string_table.h"

namespace vlx {

void ResourceTable::Add(std::uint16_t type, std::uint16_t name, ResourceLocation location) {
  entries_.try_emplace({type, name}, location);
}

std::optional<ResourceLocation> ResourceTable::Find(std::uint16_t type,
                                                    std::uint16_t name) const {
  const auto it = entries_.find({type, name});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

TableResourceModule::TableResourceModule(std::vector<std::uint8_t> bytes, ResourceTable table)
    : bytes_(std::move(bytes)), table_(std::move(table)) {}

std::optional<std::span<const std::uint8_t>> TableResourceModule::Data(std::uint16_t type,
                                                                       std::uint32_t id) const {
  if (id > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  const auto location = table_.Find(type, static_cast<std::uint16_t>(id));
  // The readers checked every location against the file; this guards the invariant.
  if (!location || location->offset > bytes_.size() ||
      location->size > bytes_.size() - location->offset) {
    return std::nullopt;
  }
  return std::span<const std::uint8_t>(bytes_).subspan(location->offset, location->size);
}

std::optional<std::u16string> TableResourceModule::FindString(std::uint32_t id) const {
  if (id > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  const auto block = Data(kResourceTypeString, StringBlockId(id));
  if (!block) return std::nullopt;
  return ReadStringFromBlock(*block, id % 16u);
}

std::optional<DialogTemplate> TableResourceModule::FindDialog(std::uint32_t id) const {
  const auto data = Data(kResourceTypeDialog, id);
  if (!data) return std::nullopt;
  return ParseDialogTemplate(*data);
}

std::optional<IconGroup> TableResourceModule::FindIcon(std::uint32_t id) const {
  const auto data = Data(kResourceTypeGroupIcon, id);
  if (!data) return std::nullopt;
  const auto entries = ParseIconGroup(*data);
  if (!entries) return std::nullopt;
  // What the entries add up to is judged before anything is copied: entries may all name the
  // same large image.
  std::uint64_t total = 0;
  for (const IconGroupEntry& entry : *entries) {
    if (const auto image_data = Data(kResourceTypeIcon, entry.icon_id)) total += image_data->size();
  }
  if (total > kMaxIconGroupBytes) return std::nullopt;
  IconGroup group;
  for (const IconGroupEntry& entry : *entries) {
    // An image that the group names but the module lacks is left out, as a loader that
    // picks among the images would never find it either.
    const auto image_data = Data(kResourceTypeIcon, entry.icon_id);
    if (!image_data || image_data->empty()) continue;
    IconImage image;
    image.width = entry.width;
    image.height = entry.height;
    image.color_count = entry.color_count;
    image.planes = entry.planes;
    image.bit_count = entry.bit_count;
    image.data.assign(image_data->begin(), image_data->end());
    group.images.push_back(std::move(image));
  }
  if (group.images.empty()) return std::nullopt;
  return group;
}

std::optional<std::vector<std::uint8_t>> TableResourceModule::FindRawResource(
    std::uint16_t type, std::uint16_t id) const {
  const auto data = Data(type, id);
  if (!data) return std::nullopt;
  return std::vector<std::uint8_t>(data->begin(), data->end());
}

}  // namespace vlx
