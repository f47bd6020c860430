// The image's hash is taken from the bytes the run's own read brought: the whole file, even
// where the run asks for only its start, and only when the read brought all of it.
#include "update/hashing_program_files.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/common/memory_program_files.h"
#include "update/firmware_image.h"

namespace vlx {
namespace {

// A stand-in digest that shows which bytes were hashed: their count and their sum.
Sha256Digest CountAndSum(std::span<const std::uint8_t> bytes) {
  // Only the first eight bytes are set and the rest stay zero, so two digests differ exactly when
  // the hashed bytes differ in count or in sum.
  Sha256Digest digest{};
  const std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
  // Summing from 0u keeps the total an unsigned 32-bit value; the 100-byte image in the first
  // test, all zeros but 7 and 5, sums to 12.
  const std::uint32_t sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  // Each value is written high byte first: i = 0 takes bits 24 to 31, so a count of 100 fills
  // digest[0..3] with 0, 0, 0, 100.
  for (std::size_t i = 0; i < 4; ++i) {
    digest[i] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
    digest[4 + i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
  }
  return digest;
}

class HashingProgramFilesTest : public ::testing::Test {
 protected:
  // The firmware file's path under the fake's program folder; reads of this path are the ones
  // HashingProgramFiles may hash.
  std::u16string Image() const { return ProgramFilePath(memory_.GetProgramFolder(), kFirmwareFileName); }
  test::MemoryProgramFiles memory_;
  // Declared after memory_ so that memory_ is already constructed when files_ is built on it.
  HashingProgramFiles files_{memory_, CountAndSum};
};

TEST_F(HashingProgramFilesTest, HashesTheWholeImageButHandsOnOnlyTheStartAskedFor) {
  std::vector<std::uint8_t> image(100, 0);
  image[0] = 7;
  image[99] = 5;  // past the part the run asks for: still in the hash
  memory_.Put(kFirmwareFileName, image);
  // Asking for 10 bytes with a limit of 1000 lets the whole 100-byte image be read while only the
  // start is handed back.
  const FileContents contents = files_.ReadFileStart(Image(), 10, 1000);
  ASSERT_EQ(contents.status, FileReadStatus::kOk);
  EXPECT_EQ(contents.bytes.size(), 10u);
  const std::string whole = Sha256Text(image, CountAndSum);
  // With this digest, the whole image gives count 100 and sum 12 and the first ten bytes give
  // count 10 and sum 7, so the next checks can tell the two apart.
  ASSERT_NE(whole, Sha256Text(std::span(image).first(10), CountAndSum));
  EXPECT_EQ(files_.image_sha256(), whole);
  // Taking returns the stored hash and clears it, as the following check shows.
  EXPECT_EQ(files_.TakeImageSha256(), whole);
  EXPECT_EQ(files_.image_sha256(), std::nullopt) << "taken once: the next run that reads no image has none";
}

TEST_F(HashingProgramFilesTest, NoHashWithoutTheWholeImage) {
  struct Case {
    const char* name;
    void (*arrange)(test::MemoryProgramFiles&);
    std::uint64_t size_limit;
  };
  // Each case starts from a fresh fake whose earlier whole-image read left a hash, then changes
  // the file so that the second read cannot bring all of it.
  const Case cases[] = {
      {"missing", [](test::MemoryProgramFiles&) {}, 1000},
      {"larger than the limit", [](test::MemoryProgramFiles& m) { m.Put(kFirmwareFileName, std::vector<std::uint8_t>(50, 1)); }, 20},
      {"torn read", [](test::MemoryProgramFiles& m) { m.Fail(kFirmwareFileName, FileReadStatus::kReadError, "abc"); }, 1000},
  };
  for (const Case& c : cases) {
    test::MemoryProgramFiles memory;
    HashingProgramFiles files(memory, CountAndSum);
    // Reading 8 bytes of an 8-byte image brings the whole file, so a hash must be stored before
    // each case arranges its failure.
    memory.Put(kFirmwareFileName, std::vector<std::uint8_t>(8, 1));
    files.ReadFileStart(ProgramFilePath(memory.GetProgramFolder(), kFirmwareFileName), 8, 1000);
    ASSERT_TRUE(files.image_sha256().has_value()) << c.name;
    // Removing the image first means the missing case needs no arrange step of its own, and the
    // other cases put or fail the file afresh.
    memory.Remove(kFirmwareFileName);
    c.arrange(memory);
    files.ReadFileStart(ProgramFilePath(memory.GetProgramFolder(), kFirmwareFileName), 8, c.size_limit);
    EXPECT_EQ(files.image_sha256(), std::nullopt) << c.name << ": an earlier read's hash must not stay";
  }
}

TEST_F(HashingProgramFilesTest, OtherFilesAndNoDigestAreReadAsTheyAre) {
  memory_.Put(u"UpDateMng.txt", "#T# Model A\n");
  // Neither of these paths is kFirmwareFileName's, so reading them must store no hash.
  memory_.Put(u"not_VLX880GW_RF_Firm.bin", std::vector<std::uint8_t>(30, 1));
  EXPECT_EQ(files_.ReadFileStart(ProgramFilePath(memory_.GetProgramFolder(), u"UpDateMng.txt"), 4, 100).bytes.size(), 4u);
  files_.ReadFileStart(ProgramFilePath(memory_.GetProgramFolder(), u"not_VLX880GW_RF_Firm.bin"), 4, 100);
  EXPECT_EQ(files_.image_sha256(), std::nullopt);

  memory_.Put(kFirmwareFileName, std::vector<std::uint8_t>(30, 1));
  // A null digest function turns hashing off: reads still pass through unchanged, but no hash is
  // ever stored.
  HashingProgramFiles plain(memory_, nullptr);
  EXPECT_EQ(plain.ReadFileStart(Image(), 4, 100).bytes.size(), 4u);
  EXPECT_EQ(plain.image_sha256(), std::nullopt);
}

}  // namespace
}  // namespace vlx
