// The tool's --make-sample DIR [REGION [FIRST END]]: an update folder to try the updaters on
// with no firmware at hand. It holds UpDateMng.txt and a made-up VLX880GW_RF_Firm.bin of 32
// blocks, in which every block has a sum of its own, so that a block sent to the wrong place
// fails its verify.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vlx::sim {

struct SampleFolder {
  std::string dir;
  std::string region = "EU";  // US, EU or JP: what a unit's serial number can match
  std::uint32_t first_block = 0;
  std::uint32_t end_block = 32;  // not included; at most the image's 32 blocks
};

// Declares --make-sample on `app`, bound to `values` (empty when not given).
void AddSampleOption(CLI::App& app, std::vector<std::string>& values);

// The folder that the option's values ask for; nullopt with a reason in `error` when they
// are refused (a region other than US, EU and JP, FIRST without END, a range that is empty
// or ends beyond block 32).
std::optional<SampleFolder> ParseSampleFolder(const std::vector<std::string>& values, std::string& error);

// The control file's bytes: title, version, region and range, CR LF line ends.
std::string SampleControlText(const SampleFolder& sample);

// The image: byte i of block b is (7i + 13b) mod 256, except the block's last byte, which is b.
std::vector<std::uint8_t> SampleImage();

// Makes the folder (and its parents) and writes both files. Files that exist already are
// never replaced: a real firmware folder given by mistake keeps its files. Returns an error
// text naming the file and what to do, empty when both were written; on failure nothing of
// this call is left but folders.
std::string WriteSampleFolder(const SampleFolder& sample);

}  // namespace vlx::sim
