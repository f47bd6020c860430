/*
 * Implements --make-sample. ParseSampleFolder turns the option's one, two or four values into a
 * SampleFolder, and SampleControlText and SampleImage build the two files' bytes.
 * WriteSampleFolder creates the folder, then writes the image and then the control file, each only
 * as a new file. If the control file fails, the image just written is removed.
 */
#include "sim/tool/sample_folder.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sim/hex_text.h"
#include "sim/rf_module.h"

namespace vlx::sim {
namespace {

// The names the updaters look for in an update folder.
constexpr char kControlName[] = "UpDateMng.txt";
constexpr char kImageName[] = "VLX880GW_RF_Firm.bin";

// Writes `bytes` to a new file at `path`; never opens one that exists (nor a link planted
// there). Returns an error text, empty when written.
std::string WriteNewFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  // "x": created here or not at all.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    const int error = errno;
    // EEXIST gets its own text, telling the user to name another folder instead of a failure
    // reason.
    if (error == EEXIST) {
      return path.string() + " exists already; the sample replaces no file: name an empty or new folder";
    }
    return "cannot create " + path.string() + ": " + std::strerror(error);
  }
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // errno is saved here because fclose may overwrite it.
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return {};
  // A partly written file is removed, so a failed call leaves no broken file behind.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  // When fwrite succeeded, the failure came from fclose, whose errno is still current.
  return "cannot write " + path.string() + ": " + std::strerror(written ? errno : write_error);
}

}  // namespace

void AddSampleOption(CLI::App& app, std::vector<std::string>& values) {
  app.add_option("--make-sample", values,
                 "Write a sample update folder to DIR (made if missing) and end: UpDateMng.txt\n"
                 "for REGION (US, EU or JP; default EU) and blocks FIRST to END-1 (default\n"
                 "0 32), and a made-up 32-block VLX880GW_RF_Firm.bin. Replaces no file")
      ->type_name("DIR [REGION [FIRST END]]")
      ->expected(1, 4);
}

std::optional<SampleFolder> ParseSampleFolder(const std::vector<std::string>& values, std::string& error) {
  SampleFolder sample;
  // One value gives the folder, two add the region, four add the range. Three would be FIRST
  // without END.
  if (values.empty() || values.size() == 3 || values.size() > 4) {
    error = "--make-sample: give DIR, DIR REGION or DIR REGION FIRST END";
    return std::nullopt;
  }
  sample.dir = values[0];
  if (sample.dir.empty()) {
    error = "--make-sample: the folder name is empty";
    return std::nullopt;
  }
  if (values.size() >= 2) {
    sample.region = values[1];
    if (sample.region != "US" && sample.region != "EU" && sample.region != "JP") {
      error = "--make-sample: region '" + sample.region + "' is not US, EU or JP";
      return std::nullopt;
    }
  }
  if (values.size() == 4) {
    // FIRST may run from 0 to kFlashBlockCount-1 and END from 1 to kFlashBlockCount, with FIRST
    // below END, so "4 4" is refused as an empty range.
    const auto first = ParseUnsigned(values[2], 0, kFlashBlockCount - 1);
    const auto end = ParseUnsigned(values[3], 1, kFlashBlockCount);
    if (!first || !end || *first >= *end) {
      error = "--make-sample: blocks '" + values[2] + "' to '" + values[3] +
              "' are no range within 0 to " + std::to_string(kFlashBlockCount) +
              " (FIRST below END, END at most " + std::to_string(kFlashBlockCount) + ")";
      return std::nullopt;
    }
    sample.first_block = static_cast<std::uint32_t>(*first);
    sample.end_block = static_cast<std::uint32_t>(*end);
  }
  return sample;
}

std::string SampleControlText(const SampleFolder& sample) {
  // For region US and blocks 4 8 the lines are "#T# Sample", "#V# 1.00", "#D# US", "#S# 4" and
  // "#E# 8", each ending in CR LF. END is written as given, not minus one.
  return "#T# Sample\r\n#V# 1.00\r\n#D# " + sample.region + "\r\n#S# " + std::to_string(sample.first_block) +
         "\r\n#E# " + std::to_string(sample.end_block) + "\r\n";
}

std::vector<std::uint8_t> SampleImage() {
  std::vector<std::uint8_t> image(kFlashBlockCount * kFlashBlockSize);
  for (std::size_t block = 0; block < kFlashBlockCount; ++block) {
    for (std::size_t i = 0; i < kFlashBlockSize; ++i) {
      // For example, block 2 byte 10 is 7*10+13*2 = 96 and that block's last byte is 2. The cast
      // wraps, so block 0 byte 40 gives 280, stored as 24.
      image[block * kFlashBlockSize + i] =
          static_cast<std::uint8_t>(i == kFlashBlockSize - 1 ? block : 7 * i + 13 * block);
    }
  }
  return image;
}

std::string WriteSampleFolder(const SampleFolder& sample) {
  const std::filesystem::path dir(sample.dir);
  std::error_code error;
  // An existing folder is no error, so a sample can go into an empty folder already made.
  std::filesystem::create_directories(dir, error);
  if (error) return "cannot make the folder " + sample.dir + ": " + error.message();

  const std::vector<std::uint8_t> image = SampleImage();
  const std::string control = SampleControlText(sample);
  // The image goes first; if it fails, this call has created nothing but folders.
  std::string failure = WriteNewFile(dir / kImageName, image.data(), image.size());
  if (!failure.empty()) return failure;
  failure = WriteNewFile(dir / kControlName, control.data(), control.size());
  if (!failure.empty()) {
    std::error_code ignored;
    std::filesystem::remove(dir / kImageName, ignored);  // ours: made a moment ago
  }
  return failure;
}

}  // namespace vlx::sim
