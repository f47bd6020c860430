// What the tests of runs over a rack of simulated units share (the batch run, the station's
// engine and its window): the fake clock, the rack, an update folder in memory whose image is
// for the EU, blocks 0 to 31, and that image loaded once as a batch loads it. A test fixture
// derives from it, so that its tests name the parts directly. Users link vlx_update and vlx_sim.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/clock.h"
#include "sim/rf_module.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/unit_rack.h"
#include "update/batch_run.h"
#include "update/firmware_image.h"
#include "update/operator_messages.h"
#include "update/update_descriptor.h"

namespace vlx::test {

class RackRig {
 public:
  static constexpr char16_t kFolder[] = u"/opt/vlx880gw";

  explicit RackRig(std::size_t units) : rack(clock, units) {
    descriptor.region = u"EU";
    descriptor.first_block = 0;
    descriptor.end_block = 32;
    files.Put(kFirmwareFileName, image);
  }

  // Reads and checks the folder's image as a batch does, into `batch_image`.
  bool LoadImage(OperatorMessages& messages) {
    return LoadBatchImage(files, kFolder, messages, descriptor, batch_image);
  }

  // Whether flash block `flash_block` of `unit` holds block `image_block` of the image.
  bool FlashHolds(std::size_t unit, std::size_t flash_block, std::size_t image_block) {
    const auto block = rack.unit(unit).rf_module().Block(flash_block);
    return std::equal(block.begin(), block.end(),
                      image.begin() + static_cast<std::ptrdiff_t>(image_block * kBlockSize));
  }

  // Every block differs from the next and from the erased 0xFF, so that a block in the wrong
  // place shows.
  static std::vector<std::uint8_t> PatternImage() {
    std::vector<std::uint8_t> bytes(kMinimumImageSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i / kBlockSize) * 7 + i % 13);
    return bytes;
  }

  FakeClock clock;
  UnitRack rack;
  MemoryProgramFiles files{kFolder};
  std::vector<std::uint8_t> image = PatternImage();
  UpdateDescriptor descriptor;
  BatchImage batch_image;
};

}  // namespace vlx::test
