// What the resource tests build on: the test resource libraries and .res file that the
// build makes from data/other_texts.rc, writers for hand-made resource bytes, and a map of
// where things lie in a test DLL so that a test can damage one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlx::test {

using Bytes = std::vector<std::uint8_t>;

// A file the build put in the test data folder ("other_texts32.dll", "other_texts64.dll",
// "other_texts.res"); a missing file fails the calling test.
Bytes ReadTestDataFile(std::string_view name);
// A file of the tests' own data folder (data/test_icon.ico).
Bytes ReadTestSourceDataFile(std::string_view name);
// A file of the resources/ source folder (the icon, the manifest).
Bytes ReadAppSourceFile(std::string_view name);
// The English resource library as the build made it.
Bytes ReadEnglishLibrary();

// Little-endian writers and patchers.
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutString16(Bytes& out, std::u16string_view text);  // with its 0 terminator
void PutOrdinal(Bytes& out, std::uint16_t ordinal);      // 0xFFFF, ordinal
void PadTo4(Bytes& out);
std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset);
void SetU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void SetU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// A string table block from up to 16 strings (missing ones are empty entries).
Bytes StringBlock(const std::vector<std::u16string>& strings);

// Builds a .res file: the leading empty record, then one record per Add.
class ResFileBuilder {
 public:
  ResFileBuilder();
  ResFileBuilder& Add(std::uint16_t type, std::uint16_t name, std::span<const std::uint8_t> data,
                      std::uint16_t language = 0x0409);
  ResFileBuilder& AddNamed(std::u16string_view type, std::u16string_view name,
                           std::span<const std::uint8_t> data);
  const Bytes& bytes() const { return bytes_; }

 private:
  void AddRecord(const Bytes& names, std::span<const std::uint8_t> data, std::uint16_t language);
  Bytes bytes_;
};

// Where the resource structures of a sound PE test library lie (file offsets). The walk
// trusts the file: it is for the test libraries, not for damaged input.
struct PeResourceMap {
  std::size_t pe_header = 0;                 // the "PE\0\0" signature
  std::size_t optional_header = 0;
  std::size_t directory_count_field = 0;     // number of data directories
  std::size_t resource_directory_entry = 0;  // data directory 2: RVA, size
  std::size_t resource_section_header = 0;   // the section table entry holding the tree
  std::size_t root_table = 0;                // the root (type) directory table
  std::uint32_t tree_rva = 0;
  // File offset of `rva` inside the section that holds the tree.
  std::size_t FileOffset(std::span<const std::uint8_t> bytes, std::uint32_t rva) const;
  // Offset of the 8-byte directory entry for `type` in the root table.
  std::size_t TypeEntry(std::span<const std::uint8_t> bytes, std::uint16_t type) const;
  // Offset of the table that entry `entry` points to.
  std::size_t Subtable(std::span<const std::uint8_t> bytes, std::size_t entry) const;
  // Offset of the data entry (RVA, size, code page, reserved) of the first language of
  // resource `name` of `type`.
  std::size_t DataEntry(std::span<const std::uint8_t> bytes, std::uint16_t type,
                        std::uint16_t name) const;
};
PeResourceMap MapPeResources(std::span<const std::uint8_t> bytes);

}  // namespace vlx::test
