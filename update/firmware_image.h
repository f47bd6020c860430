// The firmware image VLX880GW_RF_Firm.bin and its 32 block sums.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/update_state.h"

namespace vlx {

inline constexpr char16_t kFirmwareFileName[] = u"VLX880GW_RF_Firm.bin";
inline constexpr std::size_t kMinimumImageSize = kBlockSize * kBlockSumCount;  // 32768
// No accepted block range reaches past the 32 summed blocks, so no more of the image is read.
inline constexpr std::size_t kImageReadSize = kMinimumImageSize;
// An image file larger than this is refused unread: no firmware of the RF module comes near.
inline constexpr std::uint64_t kMaxImageFileSize = 16u * 1024u * 1024u;

// Sum of each of the first 32 blocks; `image` must hold at least kMinimumImageSize bytes
// (bytes that a shorter image lacks count as 0, nothing past its end is read).
std::array<std::uint32_t, kBlockSumCount> ComputeBlockSums(std::span<const std::uint8_t> image);

// True when an image of `image_size` bytes yields the 32 sums and holds every block of the
// descriptor's range. The whole range counts, skipped blocks included (simpler, and a real
// image always holds them). A range that CheckBlockRange refuses is not judged here: the
// controller and the sequence refuse it themselves.
bool ImageServesRange(std::size_t image_size, const UpdateDescriptor& descriptor);

// Loads the start of the image from `folder` (its first kImageReadSize bytes, all that any
// accepted range sends) into state.firmware_image and sets all 32 block sums. On a file that
// cannot be opened or read, one whose path is too long, one larger than kMaxImageFileSize, or
// one too short for the sums or the range, shows string 1005 (MB_OK) and returns false with
// no image held and the sums unchanged; a file that another program held for as long as the
// reader waited shows string 1310 instead. How the read went (status, the file's whole size,
// its holder) is kept in state.image_read, and copied to `read` when that is given.
using ImageFileRead = FileReadOutcome;
bool LoadFirmwareImage(ProgramFiles& files, std::u16string_view folder, OperatorMessages& messages,
                       SharedUpdateState& state, ImageFileRead* read = nullptr);

// Frees the image at the end of a run.
void FreeFirmwareImage(SharedUpdateState& state);

}  // namespace vlx
