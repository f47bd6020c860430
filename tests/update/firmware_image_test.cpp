#include "update/firmware_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/memory_program_files.h"
#include "support/recording_messages.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::MemoryProgramFiles;
using test::RecordingMessages;
using Sums = std::array<std::uint32_t, kBlockSumCount>;

UpdateDescriptor Range(std::int32_t first, std::int32_t end) {
  UpdateDescriptor d;
  d.first_block = first;
  d.end_block = end;
  return d;
}

// Block n filled with the byte n + 1, so that each sum names its block: (n + 1) * 1024.
std::vector<std::uint8_t> NumberedImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i / kBlockSize + 1);
  return image;
}

TEST(BlockSums, AllOnesBytes) {
  const Sums sums = ComputeBlockSums(std::vector<std::uint8_t>(kMinimumImageSize, 0xFF));
  for (const std::uint32_t sum : sums) EXPECT_EQ(sum, 261120u);
}

TEST(BlockSums, Zeros) {
  const Sums sums = ComputeBlockSums(std::vector<std::uint8_t>(kMinimumImageSize, 0x00));
  for (const std::uint32_t sum : sums) EXPECT_EQ(sum, 0u);
}

TEST(BlockSums, AscendingBytesFourTimes) {
  std::vector<std::uint8_t> image(kMinimumImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 256);
  const Sums sums = ComputeBlockSums(image);
  for (const std::uint32_t sum : sums) EXPECT_EQ(sum, 130560u);
}

TEST(BlockSums, EachSumCoversItsOwnBlockOnly) {
  std::vector<std::uint8_t> image = NumberedImage(kMinimumImageSize + 4 * kBlockSize);
  const Sums sums = ComputeBlockSums(image);
  for (std::size_t n = 0; n < kBlockSumCount; ++n) EXPECT_EQ(sums[n], (n + 1) * 1024) << n;
}

TEST(BlockSums, ShortImageIsNeverReadPastItsEnd) {
  // Under the address sanitizer a read past the end would stop the test.
  const std::vector<std::uint8_t> image(kBlockSize + 1, 0x01);
  const Sums sums = ComputeBlockSums(image);
  EXPECT_EQ(sums[0], 1024u);
  EXPECT_EQ(sums[1], 1u);
  EXPECT_EQ(sums[2], 0u);
}

struct ServeCase {
  std::size_t size;
  std::int32_t first, end;
  bool served;
};

class ServesRange : public ::testing::TestWithParam<ServeCase> {};

TEST_P(ServesRange, Judges) {
  const ServeCase& c = GetParam();
  EXPECT_EQ(ImageServesRange(c.size, Range(c.first, c.end)), c.served)
      << c.size << " bytes, " << c.first << ".." << c.end;
}

INSTANTIATE_TEST_SUITE_P(
    FirmwareImage, ServesRange,
    ::testing::Values(ServeCase{32768, 0, 32, true}, ServeCase{32767, 0, 1, false},
                      ServeCase{32767, 0, 0, false},      // the sums alone need 32 blocks
                      ServeCase{0, 5, 5, false}, ServeCase{40000, 31, 32, true},
                      ServeCase{32768, 8, 3, true},       // empty range
                      ServeCase{32768, -1, 40, true}));   // a refused range is not judged here

class LoadImage : public ::testing::Test {
 protected:
  void SetUp() override {
    state.descriptor = Range(0, 32);
    state.block_sums.fill(0xDEADBEEF);  // stands for the sums of an earlier run
  }

  bool Load() { return LoadFirmwareImage(files, files.GetProgramFolder(), messages, state); }

  void ExpectRefused() {
    EXPECT_FALSE(Load());
    EXPECT_EQ(messages.Boxes(), (std::vector<RecordingMessages::Box>{
                                    {u"ファームウェアが読み込めません。", MB_OK}}));
    EXPECT_TRUE(state.firmware_image.empty());
    EXPECT_EQ(state.firmware_image.capacity(), 0u);
    EXPECT_FALSE(state.image_loaded);
    for (const std::uint32_t sum : state.block_sums) EXPECT_EQ(sum, 0xDEADBEEFu);
  }

  MemoryProgramFiles files{u"/opt/vlx"};
  RecordingMessages messages;
  SharedUpdateState state;
};

TEST_F(LoadImage, ExactlyThirtyTwoBlocks) {
  const std::vector<std::uint8_t> image = NumberedImage(kMinimumImageSize);
  files.Put(kFirmwareFileName, image);
  ASSERT_TRUE(Load());
  // The folder and the name joined by the system's own separator.
  const std::u16string path = u"/opt/vlx" + std::u16string(1, kPathSeparator) + u"VLX880GW_RF_Firm.bin";
  EXPECT_EQ(files.requested, std::vector<std::u16string>{path});
  EXPECT_EQ(state.firmware_image, image);
  EXPECT_TRUE(state.image_loaded);
  for (std::size_t n = 0; n < kBlockSumCount; ++n) EXPECT_EQ(state.block_sums[n], (n + 1) * 1024);
  EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(LoadImage, LongerFileIsHeldOnlyAsFarAsAnyRangeReachesAndOnlyFirstBlocksSummed) {
  std::vector<std::uint8_t> image = NumberedImage(kMinimumImageSize);
  image.resize(kMinimumImageSize + 5000, 0xFF);
  files.Put(kFirmwareFileName, image);
  ImageFileRead read;
  ASSERT_TRUE(LoadFirmwareImage(files, files.GetProgramFolder(), messages, state, &read));
  EXPECT_EQ(state.firmware_image, NumberedImage(kMinimumImageSize));
  EXPECT_EQ(state.block_sums[31], 32u * 1024);
  EXPECT_EQ(read.file_size, kMinimumImageSize + 5000);
}

TEST_F(LoadImage, FileAboveTheSaneSize) {
  // Through the files layer's default: the size is judged on what it read.
  std::vector<std::uint8_t> image = NumberedImage(kMinimumImageSize);
  image.resize(kMaxImageFileSize + 1, 0);
  files.Put(kFirmwareFileName, image);
  ImageFileRead read;
  EXPECT_FALSE(LoadFirmwareImage(files, files.GetProgramFolder(), messages, state, &read));
  EXPECT_EQ(read.status, FileReadStatus::kTooLarge);
  EXPECT_EQ(read.file_size, kMaxImageFileSize + 1);
  EXPECT_TRUE(state.firmware_image.empty());
}

TEST_F(LoadImage, PathTooLong) {
  files.Fail(kFirmwareFileName, FileReadStatus::kPathTooLong);
  ExpectRefused();
}

TEST_F(LoadImage, MissingFile) { ExpectRefused(); }

TEST_F(LoadImage, LockedFile) {
  files.Fail(kFirmwareFileName, FileReadStatus::kCannotOpen);
  ExpectRefused();
}

// Held by another program (a backup, a second station) for longer than the reader waits: the
// operator is told so, not sent looking for a file that is there.
TEST_F(LoadImage, FileInUseSaysSoInsteadOfUnreadable) {
  files.Fail(kFirmwareFileName, FileReadStatus::kInUse);
  EXPECT_FALSE(Load());
  EXPECT_EQ(messages.Boxes(), (std::vector<RecordingMessages::Box>{
                                  {u"ファームウェアは別のプログラムが使用中です。そのプログラムが終わってからやり直して下さい。", MB_OK}}));
  EXPECT_EQ(state.image_read.status, FileReadStatus::kInUse);
  EXPECT_FALSE(state.image_loaded);
  for (const std::uint32_t sum : state.block_sums) EXPECT_EQ(sum, 0xDEADBEEFu);
}

TEST_F(LoadImage, ReadErrorIsNoSilentSuccess) {
  files.Fail(kFirmwareFileName, FileReadStatus::kReadError, std::string(kMinimumImageSize, 'x'));
  ExpectRefused();
}

TEST_F(LoadImage, TooShortForTheSums) {
  files.Put(kFirmwareFileName, NumberedImage(kMinimumImageSize - 1));
  ExpectRefused();
}

TEST_F(LoadImage, EmptyFile) {
  files.Put(kFirmwareFileName, std::vector<std::uint8_t>{});
  ExpectRefused();
}

TEST_F(LoadImage, FailedLoadDropsAnImageLeftFromBefore) {
  state.firmware_image = NumberedImage(kMinimumImageSize);
  state.image_loaded = true;
  ExpectRefused();
}

TEST_F(LoadImage, MissingStringShowsEmptyPrompt) {
  messages.strings.erase(kStrImageNotLoaded);
  EXPECT_FALSE(Load());
  EXPECT_EQ(messages.Boxes(), (std::vector<RecordingMessages::Box>{{u"", MB_OK}}));
}

TEST_F(LoadImage, NextRunTriesTheFileAgain) {
  EXPECT_FALSE(Load());
  files.Put(kFirmwareFileName, NumberedImage(kMinimumImageSize));
  EXPECT_TRUE(Load());
  EXPECT_EQ(files.requested.size(), 2u);
  EXPECT_EQ(messages.Boxes().size(), 1u);
}

TEST_F(LoadImage, FreeReleasesTheMemory) {
  files.Put(kFirmwareFileName, NumberedImage(kMinimumImageSize));
  ASSERT_TRUE(Load());
  const Sums sums = state.block_sums;
  FreeFirmwareImage(state);
  EXPECT_TRUE(state.firmware_image.empty());
  EXPECT_EQ(state.firmware_image.capacity(), 0u);
  EXPECT_FALSE(state.image_loaded);
  EXPECT_EQ(state.block_sums, sums);  // the sums stay until the next load
}

}  // namespace
}  // namespace vlx
