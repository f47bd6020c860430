/*
 * Supplies the resource tests with their input bytes and with tools to build or inspect resource
 * binaries. The readers load whole files from folders fixed at build time; a file that is missing
 * becomes a non-fatal failure and empty bytes. The Put writers append little-endian values, the
 * Get readers read at an offset, and the Set functions patch in place. ResFileBuilder and
 * StringBlock use these writers to make .res records and string table blocks. MapPeResources walks
 * a PE image's headers once to record file offsets, and the PeResourceMap methods then follow the
 * resource tree from the root table down to type, name and language.
 */
#include "support/resource_test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vlx::test {

namespace {

// The file is opened in binary mode so no line-ending translation changes the bytes. A file that
// cannot be opened records a non-fatal failure and returns empty bytes, so the calling test goes
// on and fails at its own checks.
Bytes ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "test file missing: " << path;
    return {};
  }
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

Bytes ReadTestDataFile(std::string_view name) {
  // The folder is a macro the build defines, and the name is joined to it with a '/'.
  return ReadWholeFile(std::string(VLX_RESOURCES_TEST_DATA_DIR) + "/" + std::string(name));
}

Bytes ReadTestSourceDataFile(std::string_view name) {
  return ReadWholeFile(std::string(VLX_RESOURCES_TEST_SOURCE_DATA_DIR) + "/" + std::string(name));
}

Bytes ReadAppSourceFile(std::string_view name) {
  return ReadWholeFile(std::string(VLX_RESOURCES_SOURCE_DIR) + "/" + std::string(name));
}

Bytes ReadEnglishLibrary() { return ReadWholeFile(VLX_ENGLISH_LIBRARY_FILE); }

// Writes the low byte first, so 0x1234 appends 34 then 12.
void PutU16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value & 0xFFFFu));
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// Each UTF-16 unit takes two bytes and a zero unit ends the text, so u"AB" takes 6 bytes.
void PutString16(Bytes& out, std::u16string_view text) {
  for (char16_t unit : text) PutU16(out, static_cast<std::uint16_t>(unit));
  PutU16(out, 0);
}

// In .res name fields a leading 0xFFFF unit marks a numeric ordinal instead of a string, so each
// ordinal takes 4 bytes.
void PutOrdinal(Bytes& out, std::uint16_t ordinal) {
  PutU16(out, 0xFFFF);
  PutU16(out, ordinal);
}

void PadTo4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// Precondition: offset + 1 must lie inside bytes, because span indexing does no bounds check.
std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Unlike the Get readers, this uses at(), so an offset past the end throws std::out_of_range.
void SetU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFFu);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void SetU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  SetU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFFu));
  SetU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Always writes exactly 16 entries, each a 16-bit unit count followed by the units with no
// terminator. Strings past the sixteenth are ignored, and an empty vector gives 16 zero counts,
// which is 32 bytes.
Bytes StringBlock(const std::vector<std::u16string>& strings) {
  Bytes out;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::u16string text = i < strings.size() ? strings[i] : std::u16string();
    PutU16(out, static_cast<std::uint16_t>(text.size()));
    for (char16_t unit : text) PutU16(out, static_cast<std::uint16_t>(unit));
  }
  return out;
}

// The leading empty record has ordinal 0 for both type and name, no data and language 0, so its
// header is 8 + 8 + 16 = 32 bytes.
ResFileBuilder::ResFileBuilder() {
  Bytes names;
  PutOrdinal(names, 0);
  PutOrdinal(names, 0);
  AddRecord(names, {}, 0);
}

ResFileBuilder& ResFileBuilder::Add(std::uint16_t type, std::uint16_t name,
                                    std::span<const std::uint8_t> data, std::uint16_t language) {
  Bytes names;
  PutOrdinal(names, type);
  PutOrdinal(names, name);
  AddRecord(names, data, language);
  return *this;
}

// Each name costs 2 bytes per unit plus its terminator. For example, u"AB" and u"C" give 6 + 4 =
// 10 name bytes.
ResFileBuilder& ResFileBuilder::AddNamed(std::u16string_view type, std::u16string_view name,
                                         std::span<const std::uint8_t> data) {
  Bytes names;
  PutString16(names, type);
  PutString16(names, name);
  AddRecord(names, data, 0x0409);
  return *this;
}

void ResFileBuilder::AddRecord(const Bytes& names, std::span<const std::uint8_t> data,
                               std::uint16_t language) {
  Bytes header;
  PutU32(header, static_cast<std::uint32_t>(data.size()));
  PutU32(header, 0);  // header size, set below
  header.insert(header.end(), names.begin(), names.end());
  // Padding after the names keeps the 32-bit fields that follow 4-aligned. With the 10 name bytes
  // above, the header reaches 18, is padded to 20, and the fixed fields bring it to 36.
  PadTo4(header);
  PutU32(header, 0);       // data version
  PutU16(header, 0x1030);  // memory flags
  PutU16(header, language);
  PutU32(header, 0);  // version
  PutU32(header, 0);  // characteristics
  // The header size is known only once the names and padding are in, so the placeholder at offset
  // 4 is patched now. The size counts the whole header, including both leading size fields.
  SetU32(header, 4, static_cast<std::uint32_t>(header.size()));
  // The previous record's data can end at any length, so padding first makes every record start on
  // a 4-byte boundary. Trailing data is not padded.
  PadTo4(bytes_);
  bytes_.insert(bytes_.end(), header.begin(), header.end());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// Follows the standard PE offsets. The signature's offset is stored at 0x3C, and the optional
// header comes after the 4-byte signature and the 20-byte file header. The data directories start
// 96 bytes into a PE32 optional header, or 112 bytes into a PE32+ one (magic 0x20B).
PeResourceMap MapPeResources(std::span<const std::uint8_t> bytes) {
  PeResourceMap map;
  const std::size_t pe = GetU32(bytes, 0x3C);
  const std::size_t optional = pe + 24;
  const std::uint16_t magic = GetU16(bytes, optional);
  const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
  map.pe_header = pe;
  map.optional_header = optional;
  map.directory_count_field = directories - 4;
  // Directories are 8-byte RVA/size pairs and resources are directory 2, so that entry lies 16
  // bytes in.
  map.resource_directory_entry = directories + 2 * 8;
  map.tree_rva = GetU32(bytes, map.resource_directory_entry);
  const std::size_t section_count = GetU16(bytes, pe + 6);
  const std::size_t optional_size = GetU16(bytes, pe + 20);
  // The section table follows the optional header by its stated size, not by a fixed size.
  const std::size_t sections = optional + optional_size;
  for (std::size_t i = 0; i < section_count; ++i) {
    const std::size_t header = sections + i * 40;
    const std::uint32_t virtual_address = GetU32(bytes, header + 12);
    const std::uint32_t raw_size = GetU32(bytes, header + 16);
    const std::uint32_t raw_offset = GetU32(bytes, header + 20);
    // Section headers are 40 bytes each, with the virtual address at 12, the raw size at 16 and
    // the raw offset at 20. Nothing breaks out of the loop, so the last matching section wins. For
    // example, VA 0x3000, raw offset 0x1800 and tree RVA 0x3000 give a root table at 0x1800.
    if (map.tree_rva >= virtual_address && map.tree_rva < virtual_address + raw_size) {
      map.resource_section_header = header;
      map.root_table = raw_offset + (map.tree_rva - virtual_address);
    }
  }
  EXPECT_NE(map.root_table, 0u) << "no section holds the resource tree";
  return map;
}

namespace {

// Entries are 8 bytes and start at 16, after the named count at 12 and the ID count at 14. The
// whole 32-bit name field is compared, so a named entry, which has its top bit set, never equals a
// 16-bit id.
std::size_t FindEntry(std::span<const std::uint8_t> bytes, std::size_t table, std::uint16_t id) {
  const std::size_t named = GetU16(bytes, table + 12);
  const std::size_t ids = GetU16(bytes, table + 14);
  for (std::size_t i = 0; i < named + ids; ++i) {
    const std::size_t entry = table + 16 + i * 8;
    if (GetU32(bytes, entry) == id) return entry;
  }
  ADD_FAILURE() << "no entry " << id << " in the table at " << table;
  // When nothing is found, this records a failure and returns the table's own offset instead of a
  // sentinel.
  return table;
}

}  // namespace

std::size_t PeResourceMap::FileOffset(std::span<const std::uint8_t> bytes,
                                      std::uint32_t rva) const {
  const std::uint32_t virtual_address = GetU32(bytes, resource_section_header + 12);
  const std::uint32_t raw_offset = GetU32(bytes, resource_section_header + 20);
  // For example, VA 0x3000, raw offset 0x1800 and rva 0x3120 give 0x1920.
  return raw_offset + (rva - virtual_address);
}

std::size_t PeResourceMap::TypeEntry(std::span<const std::uint8_t> bytes,
                                     std::uint16_t type) const {
  return FindEntry(bytes, root_table, type);
}

std::size_t PeResourceMap::Subtable(std::span<const std::uint8_t> bytes,
                                    std::size_t entry) const {
  // The top bit marks a subdirectory, and the rest is an offset from the tree root. For example,
  // 0x80000018 becomes root_table + 0x18.
  return root_table + (GetU32(bytes, entry + 4) & 0x7FFFFFFFu);
}

std::size_t PeResourceMap::DataEntry(std::span<const std::uint8_t> bytes, std::uint16_t type,
                                     std::uint16_t name) const {
  const std::size_t names = Subtable(bytes, TypeEntry(bytes, type));
  const std::size_t languages = Subtable(bytes, FindEntry(bytes, names, name));
  // The first language entry follows the 16-byte table header, and its offset points at the data
  // entry itself.
  return Subtable(bytes, languages + 16);
}

}  // namespace vlx::test
