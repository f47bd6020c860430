// The index that both file readers (.res files and resource libraries) build: where the
// bytes of each numbered resource lie in the file, and a ResourceModule that answers
// strings, dialogs, icons and raw bytes from that index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "resources/resource_module.h"

namespace vlx {

// One resource's bytes inside the file: offset and size, already checked against the file.
struct ResourceLocation {
  std::size_t offset = 0;
  std::size_t size = 0;
};

class ResourceTable {
 public:
  // Records resource `name` of `type`. The first language met wins: a later entry of the
  // same type and name (another language) is ignored.
  void Add(std::uint16_t type, std::uint16_t name, ResourceLocation location);
  std::optional<ResourceLocation> Find(std::uint16_t type, std::uint16_t name) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::pair<std::uint16_t, std::uint16_t>, ResourceLocation> entries_;
};

// A resource module over a file's bytes (a copy it owns) and the index into them. Lookups
// parse the resource they need each time, so a damaged resource only makes its own lookup
// come back empty. Immutable once built: several threads may look up at once.
class TableResourceModule final : public ResourceModule {
 public:
  TableResourceModule(std::vector<std::uint8_t> bytes, ResourceTable table);

  std::optional<std::u16string> FindString(std::uint32_t id) const override;
  std::optional<DialogTemplate> FindDialog(std::uint32_t id) const override;
  std::optional<IconGroup> FindIcon(std::uint32_t id) const override;
  std::optional<std::vector<std::uint8_t>> FindRawResource(std::uint16_t type,
                                                           std::uint16_t id) const override;

 private:
  std::optional<std::span<const std::uint8_t>> Data(std::uint16_t type, std::uint32_t id) const;

  std::vector<std::uint8_t> bytes_;
  ResourceTable table_;
};

}  // namespace vlx
