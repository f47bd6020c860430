#include "resources/icon_group.h"

#include <limits>

#include "resources/byte_reader.h"
#include "resources/resource_module.h"

namespace vlx {
namespace {

constexpr std::uint16_t kIconType = 1;
constexpr std::size_t kIcoHeaderSize = 6;
constexpr std::size_t kIcoEntrySize = 16;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
  }
}

}  // namespace

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  const std::uint16_t reserved = reader.U16();
  const std::uint16_t type = reader.U16();
  const std::uint16_t count = reader.U16();
  if (!reader.ok() || reserved != 0 || type != kIconType) return std::nullopt;
  std::vector<IconGroupEntry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    IconGroupEntry entry;
    entry.width = reader.U8();
    entry.height = reader.U8();
    entry.color_count = reader.U8();
    reader.Skip(1);  // reserved
    entry.planes = reader.U16();
    entry.bit_count = reader.U16();
    entry.bytes_in_resource = reader.U32();
    entry.icon_id = reader.U16();
    if (!reader.ok()) return std::nullopt;
    entries.push_back(entry);
  }
  return entries;
}

std::vector<std::uint8_t> IconGroup::ToIcoFile() const {
  std::size_t total = kIcoHeaderSize + kIcoEntrySize * images.size();
  for (const IconImage& image : images) total += image.data.size();
  if (images.size() > std::numeric_limits<std::uint16_t>::max() ||
      total > std::numeric_limits<std::uint32_t>::max()) {
    return {};
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  PutU16(out, 0);
  PutU16(out, kIconType);
  PutU16(out, static_cast<std::uint16_t>(images.size()));
  auto offset = static_cast<std::uint32_t>(kIcoHeaderSize + kIcoEntrySize * images.size());
  for (const IconImage& image : images) {
    out.push_back(image.width);
    out.push_back(image.height);
    out.push_back(image.color_count);
    out.push_back(0);
    PutU16(out, image.planes);
    PutU16(out, image.bit_count);
    PutU32(out, static_cast<std::uint32_t>(image.data.size()));
    PutU32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

}  // namespace vlx
