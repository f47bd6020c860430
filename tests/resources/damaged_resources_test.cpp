// Damaged resource files: a resource library or .res file whose structure is broken
// anywhere is "no resource library" (nullptr); a single broken resource inside a sound
// structure makes only its own lookups empty. Nothing reads outside the file (the sanitizer
// build runs these too).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/built_in_resources.h"
#include "resources/resource.h"
#include "resources/resource_reader.h"
#include "resources/string_table.h"
#include "support/resource_test_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::Bytes;
using test::PeResourceMap;

// Every lookup the program makes, so that a module that was accepted is also exercised.
void LookUpEverything(const ResourceModule& module) {
  // Every kind of lookup is tried at every id, whether or not the id names that kind. The results
  // are thrown away, because the only thing tested is that reading stays inside the bytes; any
  // icon that is found is also written out.
  for (std::uint32_t id : {100u, 101u, 102u, 128u, 500u, 501u, 1000u, 1001u, 1002u, 1003u,
                           1004u, 1005u, 1006u, 1007u, 1010u, 1011u}) {
    (void)module.FindString(id);
    (void)module.FindDialog(id);
    if (auto icon = module.FindIcon(id)) (void)icon->ToIcoFile();
  }
}

// A named change to the bytes of a valid resource library. apply receives the PeResourceMap of
// offsets taken from the intact file, so each change lands on the field it names.
struct PeCorruption {
  const char* what;
  std::function<void(Bytes&, const PeResourceMap&)> apply;
};

// Each entry breaks one field of the PE headers, the section table or the resource directory tree,
// at standard PE offsets: 0x3C holds the DOS header's pointer to the PE header, pe_header + 6 the
// section count, and pe_header + 20 the optional header size. Every one of them must make
// ParseResourceLibrary return nullptr.
std::vector<PeCorruption> PeCorruptions() {
  using test::GetU32;
  using test::SetU16;
  using test::SetU32;
  return {
      {"DOS magic", [](Bytes& b, const PeResourceMap&) { b[0] = 'Z'; }},
      {"new header offset far outside",
       [](Bytes& b, const PeResourceMap&) { SetU32(b, 0x3C, 0xFFFFFFF0u); }},
      {"new header offset at the very end",
       [](Bytes& b, const PeResourceMap&) { SetU32(b, 0x3C, static_cast<std::uint32_t>(b.size() - 2)); }},
      {"PE signature", [](Bytes& b, const PeResourceMap& m) { b[m.pe_header + 1] = 'X'; }},
      {"optional header magic",
       [](Bytes& b, const PeResourceMap& m) { SetU16(b, m.optional_header, 0x10C); }},
      {"optional header size beyond the file",
       [](Bytes& b, const PeResourceMap& m) { SetU16(b, m.pe_header + 20, 0xFFFF); }},
      {"optional header too small for its directories",
       [](Bytes& b, const PeResourceMap& m) { SetU16(b, m.pe_header + 20, 40); }},
      {"section count beyond any image",
       [](Bytes& b, const PeResourceMap& m) { SetU16(b, m.pe_header + 6, 0xFFFF); }},
      {"resource directory outside every section",
       [](Bytes& b, const PeResourceMap& m) { SetU32(b, m.resource_directory_entry, 0x7FFF0000u); }},
      {"resource directory at the last byte of its section",
       [](Bytes& b, const PeResourceMap& m) {
         // In a section header, +8 is the virtual size and +12 the virtual address, so va + size -
         // 1 is the section's last byte, with no room after it for a 16-byte directory table.
         const std::uint32_t va = GetU32(b, m.resource_section_header + 12);
         const std::uint32_t size = GetU32(b, m.resource_section_header + 8);
         SetU32(b, m.resource_directory_entry, va + size - 1);
       }},
      {"resource section raw data beyond the file",
       [](Bytes& b, const PeResourceMap& m) {
         // +20 is the section's raw data pointer; setting it to the file size leaves none of the
         // section's bytes inside the file.
         SetU32(b, m.resource_section_header + 20, static_cast<std::uint32_t>(b.size()));
       }},
      {"resource section raw size beyond the file",
       [](Bytes& b, const PeResourceMap& m) { SetU32(b, m.resource_section_header + 16, 0x7FFFFFFFu); SetU32(b, m.resource_section_header + 8, 0); }},
      {"huge entry counts in the root table",
       [](Bytes& b, const PeResourceMap& m) {
         // +12 and +14 of a directory table count its named and id entries; 0xFFFF each claims
         // 131,070 eight-byte entries, far past the section.
         SetU16(b, m.root_table + 12, 0xFFFF);
         SetU16(b, m.root_table + 14, 0xFFFF);
       }},
      {"type entry pointing at the root table (loop)",
       [](Bytes& b, const PeResourceMap& m) {
         // The high bit of an entry's second word marks a subtable offset relative to the root
         // table; 0x80000000 is offset 0, the root table itself, so following it would loop.
         SetU32(b, m.TypeEntry(b, kResourceTypeDialog) + 4, 0x80000000u);
       }},
      {"name table pointing at itself (loop)",
       [](Bytes& b, const PeResourceMap& m) {
         const std::size_t names = m.Subtable(b, m.TypeEntry(b, kResourceTypeString));
         // names + 16 is the first entry after the table's 16-byte header and + 4 its offset word,
         // which now points back at the same table.
         SetU32(b, names + 16 + 4, 0x80000000u | static_cast<std::uint32_t>(names - m.root_table));
       }},
      {"language entry pointing at a further table (too deep)",
       [](Bytes& b, const PeResourceMap& m) {
         const std::size_t names = m.Subtable(b, m.TypeEntry(b, kResourceTypeString));
         const std::size_t languages = m.Subtable(b, names + 16);
         const std::size_t data = m.Subtable(b, languages + 16);
         // With the high bit set, the language entry claims a subtable at the place of its own
         // data entry, which would be a fourth level below type, name and language.
         SetU32(b, languages + 16 + 4, 0x80000000u | static_cast<std::uint32_t>(data - m.root_table));
       }},
      {"type entry leading straight to data",
       [](Bytes& b, const PeResourceMap& m) {
         const std::size_t entry = m.TypeEntry(b, kResourceTypeIcon);
         // Clearing the high bit makes the type entry lead straight to a data entry, skipping the
         // name and language levels.
         SetU32(b, entry + 4, GetU32(b, entry + 4) & 0x7FFFFFFFu);
       }},
      {"table offset beyond the section",
       [](Bytes& b, const PeResourceMap& m) {
         // The high bit with offset 0x0FFFFFF0 names a subtable past the end of the resource
         // section.
         SetU32(b, m.TypeEntry(b, kResourceTypeString) + 4, 0x8FFFFFF0u);
       }},
      {"data entry address outside every section",
       [](Bytes& b, const PeResourceMap& m) {
         // A data entry's first word is the resource's address in the image; 0x7FFF0000 lies in no
         // section.
         SetU32(b, m.DataEntry(b, kResourceTypeDialog, IDD_VLX880GW_OSTREVIN_DIALOG), 0x7FFF0000u);
       }},
      {"data entry size beyond its section",
       [](Bytes& b, const PeResourceMap& m) {
         // +4 is the data size of string block 32; a size this close to 2^32 would wrap an end
         // offset computed in 32 bits.
         SetU32(b, m.DataEntry(b, kResourceTypeString, 32) + 4, 0xFFFFFF00u);
       }},
  };
}

// Each parameter names a resource library test file. SetUp first checks that the intact file
// parses, so that any failure below comes from the change, and maps its offsets once for every
// case.
class DamagedLibraryTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    original_ = test::ReadTestDataFile(GetParam());
    ASSERT_NE(ParseResourceLibrary(original_), nullptr);
    map_ = test::MapPeResources(original_);
  }

  Bytes original_;
  PeResourceMap map_;
};

INSTANTIATE_TEST_SUITE_P(Forms, DamagedLibraryTest,
                         ::testing::Values("other_texts32.dll", "other_texts64.dll"),
                         [](const auto& param_info) {
                           // The test name keeps the first 13 characters, "other_texts32" or
                           // "other_texts64", because gtest does not allow the dot of the file
                           // name in a test name.
                           return std::string(param_info.param).substr(0, 13);
                         });

TEST_P(DamagedLibraryTest, BrokenStructureIsNoLibrary) {
  // Each change starts from a fresh copy, so only one field is broken at a time.
  for (const PeCorruption& corruption : PeCorruptions()) {
    Bytes bytes = original_;
    corruption.apply(bytes, map_);
    const auto module = ParseResourceLibrary(bytes);
    EXPECT_EQ(module, nullptr) << corruption.what;
    // If a damaged file is accepted anyway, its lookups are still run so that the sanitizer build
    // can catch reads outside it.
    if (module) LookUpEverything(*module);
  }
}

TEST_P(DamagedLibraryTest, TruncatedFileIsNoLibrary) {
  // The cuts fall in the PE header pointer, the PE header, the optional header, the resource
  // directory entry, the section header's raw fields, at and inside the root table, halfway
  // through, and one byte short of the end. Every one of these prefixes must be refused.
  const std::size_t cuts[] = {0,
                              1,
                              0x3C + 2,
                              map_.pe_header + 2,
                              map_.optional_header + 10,
                              map_.resource_directory_entry + 4,
                              map_.resource_section_header + 20,
                              map_.root_table,
                              map_.root_table + 20,
                              original_.size() / 2,
                              original_.size() - 1};
  for (std::size_t cut : cuts) {
    // Every cut must be shorter than the file, so none of them is the intact file.
    ASSERT_LT(cut, original_.size());
    const Bytes bytes(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(ParseResourceLibrary(bytes), nullptr) << "cut at " << cut;
  }
}

TEST_P(DamagedLibraryTest, WithoutResourceDirectoryEveryLookupIsEmpty) {
  // A sound image that carries no resources loads, but answers nothing.
  Bytes bytes = original_;
  // With a data directory count of 2 only the export and import entries remain, so the resource
  // directory at index 2 is gone.
  test::SetU32(bytes, map_.directory_count_field, 2);
  const auto module = ParseResourceLibrary(bytes);
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->FindString(kStrCaption).has_value());
  EXPECT_FALSE(module->FindDialog(IDD_VLX880GW_OSTREVIN_DIALOG).has_value());
  EXPECT_FALSE(module->FindIcon(IDR_MAINFRAME).has_value());
}

TEST_P(DamagedLibraryTest, StringLengthBeyondItsBlockLosesOnlyThatBlock) {
  Bytes bytes = original_;
  // The caption's block is reached through its data entry, and FileOffset turns the entry's
  // address into a file offset that can be edited.
  const std::size_t entry = map_.DataEntry(bytes, kResourceTypeString, StringBlockId(kStrCaption));
  const std::size_t block = map_.FileOffset(bytes, test::GetU32(bytes, entry));
  test::SetU16(bytes, block, 0x7FFF);  // string 496, ahead of 500 and 501 in the block
  const auto module = ParseResourceLibrary(bytes);
  ASSERT_NE(module, nullptr);
  // 0x7FFF units run past the end of the block, so no string after the first slot can be placed.
  // Strings 500 and 501 are lost with it, while kStrSuccess in another block still reads.
  EXPECT_FALSE(module->FindString(kStrCaption).has_value());
  EXPECT_FALSE(module->FindString(kStrIdlePrompt).has_value());
  EXPECT_EQ(module->FindString(kStrSuccess), u"Update done");
}

TEST_P(DamagedLibraryTest, DialogCutShortLosesOnlyThatDialog) {
  Bytes bytes = original_;
  // The template now ends inside its caption: its texts have no terminator.
  test::SetU32(bytes, map_.DataEntry(bytes, kResourceTypeDialog, IDD_VLX880GW_OSTREVIN_DIALOG) + 4, 36);
  const auto module = ParseResourceLibrary(bytes);
  ASSERT_NE(module, nullptr);
  // Only the damaged template is lost; the about box in the same file still parses.
  EXPECT_FALSE(module->FindDialog(IDD_VLX880GW_OSTREVIN_DIALOG).has_value());
  EXPECT_TRUE(module->FindDialog(IDD_ABOUTBOX).has_value());
}

TEST_P(DamagedLibraryTest, IconGroupNamingAMissingImageHasNoIcon) {
  Bytes bytes = original_;
  const std::size_t entry = map_.DataEntry(bytes, kResourceTypeGroupIcon, IDR_MAINFRAME);
  const std::size_t group = map_.FileOffset(bytes, test::GetU32(bytes, entry));
  // A group icon has a 6-byte header and 14-byte entries with the image id at + 12; id 999 names
  // no icon image.
  test::SetU16(bytes, group + 6 + 12, 999);  // the image number of the group's only entry
  const auto module = ParseResourceLibrary(bytes);
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->FindIcon(IDR_MAINFRAME).has_value());
}

TEST(DamagedInput, EmptyAndTinyInputsAreNothing) {
  // These inputs are too short for any header, or are 64 zero bytes with no MZ, or are 32 bytes of
  // 0xFF that fill a .res leading record with wrong fields; both parsers must refuse all of them.
  const Bytes inputs[] = {{}, {'M'}, {'M', 'Z'}, Bytes(64, 0), Bytes(31, 0), Bytes(32, 0xFF)};
  for (const Bytes& bytes : inputs) {
    EXPECT_EQ(ParseResourceLibrary(bytes), nullptr) << bytes.size();
    EXPECT_EQ(ParseResFile(bytes), nullptr) << bytes.size();
  }
}

// Offsets of the records of a sound .res file: (record start, data start, data size).
struct ResRecord {
  // data is the absolute offset of the resource's bytes and size is their count.
  std::size_t start, data, size;
};

std::vector<ResRecord> ResRecords(const Bytes& bytes) {
  std::vector<ResRecord> records;
  std::size_t offset = 0;
  // Each record starts with its data size and its header size, and the next record begins at the
  // end of the data rounded up to 4. For example, a record at 32 with a 32-byte header and 6 data
  // bytes is followed by one at 72.
  while (offset + 8 <= bytes.size()) {
    const std::size_t size = test::GetU32(bytes, offset);
    const std::size_t header = test::GetU32(bytes, offset + 4);
    records.push_back({offset, offset + header, size});
    offset = (offset + header + size + 3) & ~std::size_t{3};
  }
  return records;
}

TEST(DamagedResFile, CutInsideARecordIsNothingCutBetweenRecordsIsAShorterFile) {
  const auto built_in = BuiltInResBytes();
  const Bytes original(built_in.begin(), built_in.end());
  const auto records = ResRecords(original);
  ASSERT_GT(records.size(), 5u);
  const auto cut = [&](std::size_t length) {
    return ParseResFile(std::span<const std::uint8_t>(original).first(length));
  };
  for (const ResRecord& record : records) {
    // A cut exactly at a record's start ends the file after whole records, which is a valid
    // shorter file. The cut at 0 is the empty input, which is checked elsewhere.
    if (record.start > 0) {
      EXPECT_NE(cut(record.start), nullptr) << "cut at the record at " << record.start;
    }
    // Cuts after the data size, inside the type and name fields, two bytes before the data and
    // halfway through the data each leave a record unfinished.
    EXPECT_EQ(cut(record.start + 4), nullptr) << "cut in the sizes at " << record.start;
    EXPECT_EQ(cut(record.start + 12), nullptr) << "cut in the names at " << record.start;
    EXPECT_EQ(cut(record.data - 2), nullptr) << "cut in the header at " << record.start;
    if (record.size > 1) {
      EXPECT_EQ(cut(record.data + record.size / 2), nullptr) << "cut in the data at " << record.start;
    }
  }
}

// The leading record must have no data, a 32-byte header and type 0. The second record's header
// must hold both size fields, its type and name, and the fields that follow, and neither size may
// reach past the file.
TEST(DamagedResFile, BrokenHeadersAreNothing) {
  const auto built_in = BuiltInResBytes();
  const Bytes original(built_in.begin(), built_in.end());
  const std::size_t second = ResRecords(original)[1].start;
  const struct {
    const char* what;
    std::function<void(Bytes&)> apply;
  } cases[] = {
      {"leading record with data", [](Bytes& b) { test::SetU32(b, 0, 4); }},
      {"leading record of another type", [](Bytes& b) { test::SetU16(b, 10, 3); }},
      {"leading record header size", [](Bytes& b) { test::SetU32(b, 4, 36); }},
      {"data size beyond the file", [&](Bytes& b) { test::SetU32(b, second, 0xFFFFFFF0u); }},
      {"header size beyond the file", [&](Bytes& b) { test::SetU32(b, second + 4, 0xFFFFFFF0u); }},
      {"header too small for its fields", [&](Bytes& b) { test::SetU32(b, second + 4, 20); }},
      {"header size below its own size fields", [&](Bytes& b) { test::SetU32(b, second + 4, 4); }},
  };
  for (const auto& c : cases) {
    Bytes bytes = original;
    c.apply(bytes);
    EXPECT_EQ(ParseResFile(bytes), nullptr) << c.what;
  }
}

TEST(DamagedResFile, NameWithoutTerminatorInsideItsHeaderIsNothing) {
  test::ResFileBuilder builder;
  const Bytes data = {1, 2, 3, 4};
  builder.AddNamed(u"TYPE", u"NAME", data);
  // The named record follows the 32-byte leading record, so its header size is at 36. The value 8
  // + 6 keeps the two size fields and three units of "TYPE", leaving the type name without its
  // terminator inside the header.
  Bytes bytes = builder.bytes();
  // Header size cut to end inside the type name: its text runs into the name and beyond.
  test::SetU32(bytes, 32 + 4, 8 + 6);
  EXPECT_EQ(ParseResFile(bytes), nullptr);
  // Intact, the named record is stepped over.
  const auto module = ParseResFile(builder.bytes());
  ASSERT_NE(module, nullptr);
  // A named record is not found by any ordinal, not even type 0 and name 0.
  EXPECT_FALSE(module->FindRawResource(0, 0).has_value());
}

TEST(DamagedResources, BrokenIconGroupsAndStringBlocks) {
  // A 40-byte zero image is enough for a group to name. Each bad group differs from the good one
  // in a single field: reserved set to 1, type 2, or a count of 2 with only one entry present.
  Bytes image(40, 0);
  // The group is a 6-byte header plus one 14-byte entry: 32x32, no colour count, 1 plane, 8 bits,
  // 40 bytes, image id 1.
  const auto group = [](std::uint16_t reserved, std::uint16_t type, std::uint16_t count) {
    Bytes out;
    test::PutU16(out, reserved);
    test::PutU16(out, type);
    test::PutU16(out, count);
    out.insert(out.end(), {32, 32, 0, 0});
    test::PutU16(out, 1);
    test::PutU16(out, 8);
    test::PutU32(out, 40);
    test::PutU16(out, 1);
    return out;
  };
  const Bytes good = group(0, 1, 1), reserved = group(1, 1, 1), cursor = group(0, 2, 1),
              too_many = group(0, 1, 2);
  // Only the first five strings of a block: those after them are missing, not read beyond.
  const Bytes short_block = [] {
    Bytes block = test::StringBlock({u"a", u"b", u"c", u"d", u"e"});
    // Each of "a" to "e" takes a 16-bit length plus one unit, 4 bytes, so 20 bytes keep exactly
    // those five and drop the length words of the other eleven.
    block.resize(5 * 4);
    return block;
  }();
  test::ResFileBuilder builder;
  builder.Add(kResourceTypeIcon, 1, image)
      .Add(kResourceTypeGroupIcon, 10, good)
      .Add(kResourceTypeGroupIcon, 11, reserved)
      .Add(kResourceTypeGroupIcon, 12, cursor)
      .Add(kResourceTypeGroupIcon, 13, too_many)
      .Add(kResourceTypeString, 1, short_block);
  const auto module = ParseResFile(builder.bytes());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->FindIcon(10).has_value());
  EXPECT_FALSE(module->FindIcon(11).has_value());
  EXPECT_FALSE(module->FindIcon(12).has_value());
  EXPECT_FALSE(module->FindIcon(13).has_value());
  // Block 1 holds ids 0 to 15, so id 4 is "e", while 5 and 15 fall past the cut.
  EXPECT_EQ(module->FindString(4), u"e");
  EXPECT_FALSE(module->FindString(5).has_value());
  EXPECT_FALSE(module->FindString(15).has_value());
}

// Entries that all name one large image: the work is bounded by what they add up to, before
// any image is copied.
TEST(DamagedResources, IconGroupAddingUpToMoreThanAnIconIsRefused) {
  // Every entry of these groups claims this one 100 KiB image, id 1.
  const Bytes image(100 * 1024, 0x5A);
  const auto group = [](std::uint16_t count) {
    Bytes out;
    test::PutU16(out, 0);
    test::PutU16(out, 1);
    test::PutU16(out, count);
    for (std::uint16_t i = 0; i < count; ++i) {
      out.insert(out.end(), {32, 32, 0, 0});
      test::PutU16(out, 1);
      test::PutU16(out, 32);
      test::PutU32(out, 100 * 1024);
      test::PutU16(out, 1);
    }
    return out;
  };
  // At 102,400 bytes an entry, 40 entries fit under kMaxIconGroupBytes and 41, or 4,198,400 bytes,
  // do not, so group 11 with one more and group 12 with 1000 must both be refused.
  const auto within = static_cast<std::uint16_t>(kMaxIconGroupBytes / image.size());  // 40: 4,096,000 bytes
  test::ResFileBuilder builder;
  builder.Add(kResourceTypeIcon, 1, image)
      .Add(kResourceTypeGroupIcon, 10, group(within))
      .Add(kResourceTypeGroupIcon, 11, group(within + 1))
      .Add(kResourceTypeGroupIcon, 12, group(1000));
  const auto module = ParseResFile(builder.bytes());
  ASSERT_NE(module, nullptr);
  const auto accepted = module->FindIcon(10);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->images.size(), within);
  EXPECT_FALSE(module->FindIcon(11).has_value());
  EXPECT_FALSE(module->FindIcon(12).has_value());
}

}  // namespace
}  // namespace vlx
