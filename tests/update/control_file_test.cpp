#include "update/control_file.h"

#include <functional>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/common/memory_program_files.h"
#include "support/recording_messages.h"
#include "update/string_ids.h"

namespace vlx {

// Readable failure output: texts with their non-ASCII units escaped.
void PrintTo(const UpdateDescriptor& d, std::ostream* os) {
  const auto text = [os](const std::u16string& s) {
    *os << '"';
    for (const char16_t c : s) {
      if (c >= 0x20 && c < 0x7F) {
        *os << static_cast<char>(c);
      } else {
        *os << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
      }
    }
    *os << '"';
  };
  *os << "{title ";
  text(d.title);
  *os << ", version ";
  text(d.version);
  *os << ", region ";
  text(d.region);
  *os << ", blocks " << d.first_block << ".." << d.end_block << "}";
}

namespace {

using test::MemoryProgramFiles;
using test::RecordingMessages;

const std::u16string kSuffix = u"RFモジュール ファームウェアアップデート";

std::u16string Title(std::u16string_view value) { return std::u16string(value) + u" " + kSuffix; }

UpdateDescriptor Parse(std::string_view text, UpdateDescriptor start = {}) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  ParseUpdateControlFile(bytes, kSuffix, start);
  return start;
}

// Descriptor with every field given: title, version, region, first block, end block.
UpdateDescriptor D(std::u16string title, std::u16string version, std::u16string region,
                   std::int32_t first_block, std::int32_t end_block) {
  return UpdateDescriptor{std::move(title), std::move(version), std::move(region), first_block,
                          end_block};
}

struct ParseCase {
  const char* name;
  std::string text;
  UpdateDescriptor expected;
};

std::string LongDigits(std::size_t count, char digit) { return std::string(count, digit); }

// Each case starts from the initial descriptor (empty texts, blocks 0).
std::vector<ParseCase> ParseCases() {
  return {
      {"Example", "#T# Model A\n#V# 2.10\n#D# EU\n#S# 0\n#E# 32\n",
       D(Title(u"Model A"), u"2.10", u"EU", 0, 32)},
      {"NoSeparatorLosesFirstCharacter", "#D#JP", D(u"", u"", u"P", 0, 0)},
      {"AnySeparatorCharacter", "#D#xJP", D(u"", u"", u"JP", 0, 0)},
      {"TrailingBlankStays", "#D# JP ", D(u"", u"", u"JP ", 0, 0)},
      {"LeadingBlanksOfValueStay", "#V#   2.10", D(u"", u"  2.10", u"", 0, 0)},
      {"IndentedTagValueStillFromFifthCharacter", "  #V# 2.10", D(u"", u"# 2.10", u"", 0, 0)},
      {"TagInMidLine", "note #D# EU", D(u"", u"", u" #D# EU", 0, 0)},
      {"FirstTagOfSearchOrderDecides", "#V# 2.10 #T# x", D(Title(u"2.10 #T# x"), u"", u"", 0, 0)},
      {"RegionBeforeVersionInOrder", "#V# #D#", D(u"", u"", u"#D#", 0, 0)},
      {"LabelDoesNotShadowLaterTag", "#L# #T# x", D(Title(u"#T# x"), u"", u"", 0, 0)},
      {"LabelHasNoEffect", "#L# label text", D(u"", u"", u"", 0, 0)},
      {"EmptyTitle", "#T#", D(Title(u""), u"", u"", 0, 0)},
      {"TitleWithOnlySeparator", "#T# ", D(Title(u""), u"", u"", 0, 0)},
      {"EmptyVersionAndRegion", "#V#\n#D# ", D(u"", u"", u"", 0, 0)},
      {"EmptyBlockIsZero", "#S# 5\n#S#\n#E# 7\n#E# ", D(u"", u"", u"", 0, 0)},
      {"LeadingZeros", "#S# 007\n#E# 0032", D(u"", u"", u"", 7, 32)},
      {"LargestValue", "#E# 2147483647", D(u"", u"", u"", 0, 2147483647)},
      {"OneAboveLargestSaturates", "#E# 2147483648", D(u"", u"", u"", 0, 2147483647)},
      {"VeryLongDigitsSaturate", "#E# " + LongDigits(5000, '9'), D(u"", u"", u"", 0, 2147483647)},
      {"ManyLeadingZeros", "#E# " + LongDigits(5000, '0') + "42", D(u"", u"", u"", 0, 42)},
      {"LetterAfterLongDigits", "#E# " + LongDigits(40, '9') + "x", D(u"", u"", u"", 0, -1)},
      {"MinusSign", "#S# -1", D(u"", u"", u"", -1, 0)},
      {"PlusSign", "#S# +5", D(u"", u"", u"", -1, 0)},
      {"TrailingBlankInBlock", "#E# 32 ", D(u"", u"", u"", 0, -1)},
      {"TwoSeparators", "#E#  32", D(u"", u"", u"", 0, -1)},
      {"Letter", "#E# 3a", D(u"", u"", u"", 0, -1)},
      {"DecimalPoint", "#E# 3.0", D(u"", u"", u"", 0, -1)},
      {"HexPrefix", "#E# 0x20", D(u"", u"", u"", 0, -1)},
      {"LowerCaseTagsIgnored", "#t# x\n#d# EU\n#v# 1\n#s# 3\n#e# 4", D(u"", u"", u"", 0, 0)},
      {"CrLfLineEnds", "#D# JP\r\n#V# 1.0\r\n", D(u"", u"1.0", u"JP", 0, 0)},
      {"LoneCrStaysInLine", "#D# JP\r#V# 1\n", D(u"", u"", u"JP\r#V# 1", 0, 0)},
      {"CrCrLfKeepsOneCr", "#D# JP\r\r\n", D(u"", u"", u"JP\r", 0, 0)},
      {"CrAtEndOfFileStays", "#D# JP\r", D(u"", u"", u"JP\r", 0, 0)},
      {"LastLineWithoutLineEnd", "\n\n#E# 9", D(u"", u"", u"", 0, 9)},
      {"LastLineWins", "#E# 32\n#E# 16\n#D# US\n#D# EU", D(u"", u"", u"EU", 0, 16)},
      {"MalformedLaterValueReplacesValid", "#E# 32\n#E# 3x", D(u"", u"", u"", 0, -1)},
      {"TitleSuffixAddedAnewEachTime", "#T# A\n#T# B", D(Title(u"B"), u"", u"", 0, 0)},
      {"EmptyFile", "", D(u"", u"", u"", 0, 0)},
      {"NoTags", "just a comment\n\n# T # nothing\n", D(u"", u"", u"", 0, 0)},
      {"Utf8ByteOrderMark", "\xEF\xBB\xBF#D# JP\n#V# 1", D(u"", u"1", u"D# JP", 0, 0)},
      {"HighBytesBecomeSameNumberedCharacters", "#V# \xE9\xFF", D(u"", u"\u00E9\u00FF", u"", 0, 0)},
      {"NulByteIsACharacter", std::string("#V# a\0b", 7), D(u"", std::u16string(u"a\0b", 3), u"", 0, 0)},
  };
}

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, FillsDescriptor) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Parse(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ControlFile, ParseTable, ::testing::ValuesIn(ParseCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ControlFileParse, Utf16FileSetsNothing) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("#D# JP\r\n#E# 5\r\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  EXPECT_EQ(Parse(utf16), UpdateDescriptor{});
}

TEST(ControlFileParse, FieldsNotInFileKeepTheirValues) {
  const UpdateDescriptor start = D(u"t", u"v", u"r", 3, 9);
  UpdateDescriptor expected = start;
  expected.region = u"EU";
  EXPECT_EQ(Parse("#D# EU\n", start), expected);
}

TEST(ControlFileParse, VeryLongLineIsReadWhole) {
  const std::string value(100000, 'v');
  EXPECT_EQ(Parse("#V# " + value).version, std::u16string(value.begin(), value.end()));
}

// The records and reports keep the title as the file writes it: what parsing appended comes
// off, and only that.
TEST(ControlFileTitle, TakesOffOnlyWhatParsingAppended) {
  struct Case {
    const char* line;
    std::u16string_view suffix;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"#T# RF firmware", u"Caption", u"RF firmware"},
      {"#T# RF firmware Caption", u"Caption", u"RF firmware Caption"},
      {"#T# ", u"Caption", u""},
      {"#T# Title", u"", u"Title"},
  };
  for (const Case& c : cases) {
    UpdateDescriptor descriptor;
    const std::string line = c.line;
    ParseUpdateControlFile(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()), c.suffix,
                           descriptor);
    EXPECT_EQ(ControlFileTitle(descriptor.title, c.suffix), c.expected) << c.line;
  }
  // A title that merely ends with the caption, with no space before it, is the file's own.
  EXPECT_EQ(ControlFileTitle(u"TitleCaption", u"Caption"), u"TitleCaption");
  EXPECT_EQ(ControlFileTitle(u"Caption", u"Caption"), u"Caption");
}

// --- Reading the file from the program folder ------------------------------------------------

class ReadControlFile : public ::testing::Test {
 protected:
  // A descriptor that the reader must leave alone when it fails.
  const UpdateDescriptor kUntouched = D(u"old", u"0.1", u"JP", 2, 5);

  MemoryProgramFiles files{u"/opt/vlx"};
  RecordingMessages messages;
  UpdateDescriptor descriptor = kUntouched;
};

TEST_F(ReadControlFile, ReadsFromProgramFolder) {
  files.Put(kControlFileName, "#T# Model A\r\n#V# 2.10\r\n#D# EU\r\n#S# 0\r\n#E# 32\r\n");
  EXPECT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), 0);
  EXPECT_EQ(descriptor, D(Title(u"Model A"), u"2.10", u"EU", 0, 32));
  // The folder and the name joined by the system's own separator.
  const std::u16string path = u"/opt/vlx" + std::u16string(1, kPathSeparator) + u"UpDateMng.txt";
  EXPECT_EQ(files.requested, std::vector<std::u16string>{path});
  EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(ReadControlFile, FileWithoutTagsIsSuccess) {
  files.Put(kControlFileName, "nothing here\n");
  EXPECT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), 0);
  EXPECT_EQ(descriptor, kUntouched);
}

TEST_F(ReadControlFile, TitleSuffixComesFromStringInUse) {
  files.Put(kControlFileName, "#T# Model A\n");
  messages.strings[kStrCaption] = u"Other caption";
  ASSERT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), 0);
  EXPECT_EQ(descriptor.title, u"Model A Other caption");

  messages.strings.erase(kStrCaption);
  ASSERT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), 0);
  EXPECT_EQ(descriptor.title, u"Model A ");
}

TEST_F(ReadControlFile, MissingFileLeavesDescriptorUntouched) {
  EXPECT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), -1);
  EXPECT_EQ(descriptor, kUntouched);
}

TEST_F(ReadControlFile, LockedFileCannotBeOpened) {
  files.Fail(kControlFileName, FileReadStatus::kCannotOpen);
  EXPECT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor), -1);
  EXPECT_EQ(descriptor, kUntouched);
}

// The control file is a few lines: one above 64 KiB is refused (through the usual failure)
// and its size told; one held by another program is told apart from a missing one.
TEST_F(ReadControlFile, AHugeFileOrOneInUseIsRefusedAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(MemoryProgramFiles&)> arrange;
    std::int32_t result;
    FileReadStatus status;
    std::uint64_t size;
  };
  const std::string at_limit = "#D# EU\n" + std::string(kMaxControlFileSize - 7, '#');
  const Case cases[] = {
      {"at the limit", [&](MemoryProgramFiles& f) { f.Put(kControlFileName, at_limit); }, 0, FileReadStatus::kOk,
       kMaxControlFileSize},
      {"one byte more", [&](MemoryProgramFiles& f) { f.Put(kControlFileName, at_limit + "\n"); }, -1,
       FileReadStatus::kTooLarge, kMaxControlFileSize + 1},
      {"in use", [](MemoryProgramFiles& f) { f.Fail(kControlFileName, FileReadStatus::kInUse); }, -1,
       FileReadStatus::kInUse, 0},
  };
  for (const Case& c : cases) {
    MemoryProgramFiles case_files{u"/opt/vlx"};
    c.arrange(case_files);
    UpdateDescriptor d = kUntouched;
    FileReadOutcome read;
    EXPECT_EQ(ReadUpdateControlFile(case_files, case_files.GetProgramFolder(), messages, d, &read), c.result) << c.what;
    EXPECT_EQ(read.status, c.status) << c.what;
    EXPECT_EQ(read.file_size, c.size) << c.what;
    EXPECT_EQ(d.region, c.result == 0 ? u"EU" : u"JP") << c.what;
  }
}

TEST_F(ReadControlFile, ReadErrorIsReportedAndNothingOfThePartialReadIsKept) {
  files.Fail(kControlFileName, FileReadStatus::kReadError, "#D# EU\n#E# 9\n");
  EXPECT_EQ(ReadUpdateControlFile(files, files.GetProgramFolder(), messages, descriptor),
            kControlFileReadError);
  EXPECT_EQ(descriptor, kUntouched);
}

// The path-length rule belongs to the files layer alone; the engine passes on what it says.
TEST_F(ReadControlFile, APathTooLongIsToldApartAndLeavesTheDescriptorUntouched) {
  const std::u16string folder = u"/" + std::u16string(300, u'a');
  MemoryProgramFiles long_files{folder};
  long_files.Put(kControlFileName, "#D# EU\n");
  UpdateDescriptor d = kUntouched;
  EXPECT_EQ(ReadUpdateControlFile(long_files, folder, messages, d), 0);
  EXPECT_EQ(d.region, u"EU");

  long_files.Fail(kControlFileName, FileReadStatus::kPathTooLong);
  d = kUntouched;
  EXPECT_EQ(ReadUpdateControlFile(long_files, folder, messages, d), kControlFilePathTooLong);
  EXPECT_EQ(d, kUntouched);
}

// --- Block range --------------------------------------------------------------------------------

struct RangeCase {
  std::int32_t first, end;
  BlockRangeProblem expected;
};

class BlockRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BlockRangeTable, Judges) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(CheckBlockRange(D(u"", u"", u"", c.first, c.end)), c.expected)
      << c.first << ".." << c.end;
}

INSTANTIATE_TEST_SUITE_P(
    ControlFile, BlockRangeTable,
    ::testing::Values(RangeCase{0, 32, BlockRangeProblem::kOk}, RangeCase{0, 0, BlockRangeProblem::kOk},
                      RangeCase{31, 32, BlockRangeProblem::kOk},
                      RangeCase{20, 3, BlockRangeProblem::kOk},  // empty range
                      RangeCase{32, 32, BlockRangeProblem::kOk},
                      RangeCase{-1, 5, BlockRangeProblem::kNegativeBlock},
                      RangeCase{0, -1, BlockRangeProblem::kNegativeBlock},
                      RangeCase{-1, -1, BlockRangeProblem::kNegativeBlock},
                      RangeCase{-1, 40, BlockRangeProblem::kNegativeBlock},
                      RangeCase{0, 33, BlockRangeProblem::kEndBeyondSums},
                      RangeCase{40, 33, BlockRangeProblem::kEndBeyondSums},
                      RangeCase{0, 2147483647, BlockRangeProblem::kEndBeyondSums}));

}  // namespace
}  // namespace vlx
