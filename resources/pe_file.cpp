#include "resources/pe_file.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "resources/byte_reader.h"
#include "resources/resource_reader.h"

namespace vlx {
namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;          // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;   // "PE\0\0"
constexpr std::size_t kDosNewHeaderOffsetField = 0x3C;
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
// Offset of the data directories inside the optional header, by form.
constexpr std::size_t kDataDirectoriesPe32 = 96;
constexpr std::size_t kDataDirectoriesPe32Plus = 112;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::size_t kSectionHeaderSize = 40;
// The loader's own limit on sections.
constexpr std::uint16_t kMaxSections = 96;

constexpr std::size_t kDirectoryTableSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
// A resource library holds a few dozen entries; a tree with more is refused rather than
// walked, so that no file can make the walk slow.
constexpr std::size_t kMaxTreeEntries = 65536;

struct Section {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_size = 0;
  std::uint32_t raw_offset = 0;
};

// A run of file bytes.
struct FileRange {
  std::size_t offset = 0;
  std::size_t size = 0;
};

class PeImage {
 public:
  explicit PeImage(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Reads the headers and the section table; false when they are not a PE image's.
  bool ReadHeaders();
  // File bytes of the section part that holds `rva`, from `rva` to the end of what the file
  // stores of that section; nothing when no section stores `rva`.
  std::optional<FileRange> MapRva(std::uint32_t rva) const;

  std::uint32_t resource_rva() const { return resource_rva_; }
  std::uint32_t resource_size() const { return resource_size_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::vector<Section> sections_;
  std::uint32_t resource_rva_ = 0;
  std::uint32_t resource_size_ = 0;
};

bool PeImage::ReadHeaders() {
  ByteReader reader(bytes_);
  if (reader.U16() != kDosMagic) return false;
  reader.Seek(kDosNewHeaderOffsetField);
  const std::uint32_t pe_offset = reader.U32();
  reader.Seek(pe_offset);
  if (!reader.ok() || reader.U32() != kPeSignature) return false;

  reader.Skip(2);  // machine
  const std::uint16_t section_count = reader.U16();
  reader.Skip(12);  // time stamp, symbol table, symbol count
  const std::uint16_t optional_size = reader.U16();
  reader.Skip(2);  // characteristics
  if (!reader.ok() || section_count > kMaxSections) return false;

  const std::size_t optional_offset = reader.offset();
  if (optional_size > bytes_.size() - optional_offset) return false;
  // The optional header is read inside its declared size only.
  ByteReader optional(bytes_.subspan(optional_offset, optional_size));
  const std::uint16_t magic = optional.U16();
  std::size_t directories = 0;
  if (magic == kMagicPe32) {
    directories = kDataDirectoriesPe32;
  } else if (magic == kMagicPe32Plus) {
    directories = kDataDirectoriesPe32Plus;
  } else {
    return false;
  }
  optional.Seek(directories - 4);
  const std::uint32_t directory_count = optional.U32();
  if (!optional.ok()) return false;
  if (directory_count > kResourceDirectoryIndex) {
    optional.Seek(directories + kResourceDirectoryIndex * kDataDirectorySize);
    resource_rva_ = optional.U32();
    resource_size_ = optional.U32();
    if (!optional.ok()) return false;
  }

  reader.Seek(optional_offset + optional_size);
  for (std::uint16_t i = 0; i < section_count; ++i) {
    reader.Skip(8);  // name
    Section section;
    section.virtual_size = reader.U32();
    section.virtual_address = reader.U32();
    section.raw_size = reader.U32();
    section.raw_offset = reader.U32();
    reader.Skip(kSectionHeaderSize - 24);
    // As the loader does, refuse an image whose sections the file does not hold whole (a
    // truncated file, most often).
    if (std::uint64_t{section.raw_offset} + section.raw_size > bytes_.size()) return false;
    sections_.push_back(section);
  }
  return reader.ok();
}

std::optional<FileRange> PeImage::MapRva(std::uint32_t rva) const {
  for (const Section& section : sections_) {
    // What the file stores of a section: its raw data, cut to its size in memory when that
    // is given (the rest of the raw data is alignment padding).
    std::uint64_t stored = section.raw_size;
    if (section.virtual_size != 0 && section.virtual_size < stored) stored = section.virtual_size;
    const std::uint64_t start = section.virtual_address;
    if (rva < start || rva - start >= stored) continue;
    const std::uint64_t file_offset = std::uint64_t{section.raw_offset} + (rva - start);
    const std::uint64_t file_end = std::uint64_t{section.raw_offset} + stored;
    if (file_end > bytes_.size()) return std::nullopt;
    return FileRange{static_cast<std::size_t>(file_offset),
                     static_cast<std::size_t>(file_end - file_offset)};
  }
  return std::nullopt;
}

// Walks the resource tree. Offsets inside the tree count from the start of the resource
// directory; the data entries give the resources' own addresses as RVAs.
class ResourceTreeWalker {
 public:
  ResourceTreeWalker(std::span<const std::uint8_t> bytes, const PeImage& image,
                     FileRange directory)
      : image_(image), directory_(bytes.subspan(directory.offset, directory.size)) {}

  bool Walk(ResourceTable& table) { return WalkTypes(table); }

 private:
  struct Entry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
    bool named() const { return (name & kHighBit) != 0; }
    bool subdirectory() const { return (target & kHighBit) != 0; }
    std::uint32_t target_offset() const { return target & ~kHighBit; }
  };

  // The entries of the directory table at `offset`, numbered ones only (named entries are
  // skipped); nothing when the table leaves the directory, was seen before, or the tree
  // grows past its limit.
  std::optional<std::vector<Entry>> ReadTable(std::uint32_t offset) {
    if (!seen_tables_.insert(offset).second) return std::nullopt;
    ByteReader reader(directory_, offset);
    reader.Skip(12);  // characteristics, time stamp, version
    const std::uint16_t named_count = reader.U16();
    const std::uint16_t id_count = reader.U16();
    const std::size_t count = std::size_t{named_count} + id_count;
    if (!reader.ok() || count * kDirectoryEntrySize > reader.remaining()) return std::nullopt;
    entries_seen_ += count;
    if (entries_seen_ > kMaxTreeEntries) return std::nullopt;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      Entry entry;
      entry.name = reader.U32();
      entry.target = reader.U32();
      if (!entry.named() && entry.name <= 0xFFFFu) entries.push_back(entry);
    }
    if (!reader.ok()) return std::nullopt;
    return entries;
  }

  bool WalkTypes(ResourceTable& table) {
    const auto types = ReadTable(0);
    if (!types) return false;
    for (const Entry& type : *types) {
      if (!type.subdirectory()) return false;
      const auto names = ReadTable(type.target_offset());
      if (!names) return false;
      for (const Entry& name : *names) {
        if (!name.subdirectory()) return false;
        const auto languages = ReadTable(name.target_offset());
        if (!languages) return false;
        for (const Entry& language : *languages) {
          // The third level holds data entries only: no tree goes deeper.
          if (language.subdirectory()) return false;
          const auto location = ReadDataEntry(language.target_offset());
          if (!location) return false;
          table.Add(static_cast<std::uint16_t>(type.name), static_cast<std::uint16_t>(name.name),
                    *location);
        }
      }
    }
    return true;
  }

  std::optional<ResourceLocation> ReadDataEntry(std::uint32_t offset) const {
    ByteReader reader(directory_, offset);
    const std::uint32_t rva = reader.U32();
    const std::uint32_t size = reader.U32();
    reader.Skip(kDataEntrySize - 8);  // code page, reserved
    if (!reader.ok()) return std::nullopt;
    const auto range = image_.MapRva(rva);
    if (!range || size > range->size) return std::nullopt;
    return ResourceLocation{range->offset, size};
  }

  const PeImage& image_;
  std::span<const std::uint8_t> directory_;
  std::set<std::uint32_t> seen_tables_;
  std::size_t entries_seen_ = 0;
};

}  // namespace

std::optional<ResourceTable> IndexPeResources(std::span<const std::uint8_t> bytes) {
  PeImage image(bytes);
  if (!image.ReadHeaders()) return std::nullopt;
  ResourceTable table;
  if (image.resource_rva() == 0 && image.resource_size() == 0) return table;
  const auto directory = image.MapRva(image.resource_rva());
  if (!directory || directory->size < kDirectoryTableSize) return std::nullopt;
  ResourceTreeWalker walker(bytes, image, *directory);
  if (!walker.Walk(table)) return std::nullopt;
  return table;
}

std::unique_ptr<ResourceModule> ParseResourceLibrary(std::span<const std::uint8_t> file_bytes) {
  auto table = IndexPeResources(file_bytes);
  if (!table) return nullptr;
  return std::make_unique<TableResourceModule>(
      std::vector<std::uint8_t>(file_bytes.begin(), file_bytes.end()), std::move(*table));
}

}  // namespace vlx
