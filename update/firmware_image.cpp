#include "update/firmware_image.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "update/control_file.h"
#include "update/string_ids.h"

namespace vlx {

std::array<std::uint32_t, kBlockSumCount> ComputeBlockSums(std::span<const std::uint8_t> image) {
  std::array<std::uint32_t, kBlockSumCount> sums{};
  // Bytes that a short image lacks add nothing; no byte past its end is touched.
  const std::size_t covered = std::min(image.size(), kMinimumImageSize);
  for (std::size_t offset = 0; offset < covered; ++offset) {
    sums[offset / kBlockSize] += image[offset];
  }
  return sums;
}

bool ImageServesRange(std::size_t image_size, const UpdateDescriptor& descriptor) {
  if (image_size < kMinimumImageSize) return false;
  if (CheckBlockRange(descriptor) != BlockRangeProblem::kOk) return true;  // not judged here
  if (descriptor.end_block <= descriptor.first_block) return true;         // nothing is sent
  // The whole range, skipped blocks included, must lie in the image.
  return image_size / kBlockSize >= static_cast<std::size_t>(descriptor.end_block);
}

bool LoadFirmwareImage(ProgramFiles& files, std::u16string_view folder, OperatorMessages& messages,
                       SharedUpdateState& state, ImageFileRead* read) {
  FileContents contents =
      files.ReadFileStart(ProgramFilePath(folder, kFirmwareFileName), kImageReadSize, kMaxImageFileSize);
  const auto refuse = [&] {
    FreeFirmwareImage(state);
    // "Missing or unreadable" would send the operator looking for a file that is there.
    const bool in_use = contents.status == FileReadStatus::kInUse;
    messages.MessageBox(messages.LoadResString(in_use ? kStrImageInUse : kStrImageNotLoaded), MB_OK);
    return false;
  };
  state.image_read = {contents.status, contents.file_size, contents.held_by};
  if (read != nullptr) *read = state.image_read;
  if (contents.status != FileReadStatus::kOk) return refuse();
  const std::uint64_t size = std::max<std::uint64_t>(contents.file_size, contents.bytes.size());
  if (!ImageServesRange(static_cast<std::size_t>(size), state.descriptor)) return refuse();

  state.block_sums = ComputeBlockSums(contents.bytes);
  state.firmware_image = std::move(contents.bytes);
  state.image_loaded = true;
  return true;
}

void FreeFirmwareImage(SharedUpdateState& state) {
  // Swapping with an empty vector hands the memory back, which clear() alone would keep.
  std::vector<std::uint8_t>().swap(state.firmware_image);
  state.image_loaded = false;
}

}  // namespace vlx
