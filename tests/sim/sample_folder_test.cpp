// vlx880gw-sim --make-sample: the folder's files read as the updaters read them, the
// arguments it refuses, files it must not replace, and the real tool's folder passing the
// real updater's --check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "sim/tool/sample_folder.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "update/control_file.h"
#include "update/firmware_image.h"

namespace vlx::sim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ReadWholeFile;
using test::TempFolder;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const fs::path& path) {
  const std::string text = ReadWholeFile(path);
  return {text.begin(), text.end()};
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(SampleFolder, FilesReadAsTheUpdatersReadThem) {
  TempFolder temp;
  std::string error;
  const auto sample = ParseSampleFolder({temp.Join("new/sample"), "US", "8", "10"}, error);
  ASSERT_TRUE(sample) << error;
  ASSERT_EQ(WriteSampleFolder(*sample), "");

  UpdateDescriptor descriptor;
  ParseUpdateControlFile(Bytes(temp.path() / "new/sample/UpDateMng.txt"), u"suffix", descriptor);
  EXPECT_EQ(descriptor.title, u"Sample suffix");
  EXPECT_EQ(descriptor.version, u"1.00");
  EXPECT_EQ(descriptor.region, u"US");
  EXPECT_EQ(descriptor.first_block, 8);
  EXPECT_EQ(descriptor.end_block, 10);
  EXPECT_EQ(CheckBlockRange(descriptor), BlockRangeProblem::kOk);

  const std::vector<std::uint8_t> image = Bytes(temp.path() / "new/sample/VLX880GW_RF_Firm.bin");
  ASSERT_EQ(image.size(), kMinimumImageSize);
  EXPECT_TRUE(ImageServesRange(image.size(), descriptor));
  // A block verified against another block's sum must fail: no two sums alike.
  const auto sums = ComputeBlockSums(image);
  EXPECT_EQ(std::set<std::uint32_t>(sums.begin(), sums.end()).size(), sums.size());
}

TEST(SampleFolder, DefaultsAndRefusedArguments) {
  std::string error;
  const auto plain = ParseSampleFolder({"dir"}, error);
  ASSERT_TRUE(plain);
  EXPECT_EQ(SampleControlText(*plain), "#T# Sample\r\n#V# 1.00\r\n#D# EU\r\n#S# 0\r\n#E# 32\r\n");

  const std::vector<std::vector<std::string>> refused = {
      {"dir", "FR"},            {"dir", "eu"},           {"dir", "EU", "0"},
      {"dir", "EU", "4", "4"},  {"dir", "EU", "5", "2"}, {"dir", "EU", "0", "33"},
      {"dir", "EU", "-1", "8"}, {"dir", "EU", "0", "8x"}, {""},
  };
  for (const auto& values : refused) {
    error.clear();
    EXPECT_FALSE(ParseSampleFolder(values, error)) << values.size() << " values, second '"
                                                   << (values.size() > 1 ? values[1] : "") << "'";
    EXPECT_NE(error, "");
  }
}

TEST(SampleFolder, ReplacesNoFileAndLeavesNothingHalfMade) {
  TempFolder temp;
  SampleFolder sample;
  sample.dir = temp.path().string();

  // A real update folder given by mistake keeps its control file, and gets no sample image.
  Put(temp.path() / "UpDateMng.txt", "#T# Real\n");
  const std::string error = WriteSampleFolder(sample);
  EXPECT_NE(error.find("UpDateMng.txt exists already"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(temp.path() / "UpDateMng.txt"), "#T# Real\n");
  EXPECT_FALSE(fs::exists(temp.path() / "VLX880GW_RF_Firm.bin"));

  // A link planted where the image goes is not followed.
  fs::remove(temp.path() / "UpDateMng.txt");
  Put(temp.path() / "victim", "keep");
  fs::create_symlink(temp.path() / "victim", temp.path() / "VLX880GW_RF_Firm.bin");
  EXPECT_NE(WriteSampleFolder(sample), "");
  EXPECT_EQ(ReadWholeFile(temp.path() / "victim"), "keep");
  EXPECT_FALSE(fs::exists(temp.path() / "UpDateMng.txt"));
}

// The installed try-out in small: the tool writes the folder, the updater checks it.
TEST(SampleFolder, ToolsFolderPassesTheUpdatersCheck) {
  TempFolder temp;
  const fs::path dir = temp.path() / "sample";
  ChildProcess make;
  ASSERT_TRUE(make.Start({VLX_SIM_TOOL, "--make-sample", dir.string(), "JP", "0", "32"}, temp.path() / "make.out",
                         temp.path() / "make.err"));
  ASSERT_EQ(make.Wait(10s), 0) << ReadWholeFile(temp.path() / "make.err");

  ChildProcess again;  // a second run into the same folder is refused, status 5
  ASSERT_TRUE(again.Start({VLX_SIM_TOOL, "--make-sample", dir.string()}, temp.path() / "again.out",
                          temp.path() / "again.err"));
  EXPECT_EQ(again.Wait(10s), 5);

  ChildProcess check;
  ASSERT_TRUE(check.Start({VLX_UPDATE_TOOL, "--check", "--dir", dir.string()}, temp.path() / "check.out",
                          temp.path() / "check.err"));
  EXPECT_EQ(check.Wait(10s), 0) << ReadWholeFile(temp.path() / "check.out") << ReadWholeFile(temp.path() / "check.err");
}

}  // namespace
}  // namespace vlx::sim
