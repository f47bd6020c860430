// The update control file UpDateMng.txt: tagged lines that name title, version, region and
// the block range of the update.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/update_descriptor.h"

namespace vlx {

inline constexpr char16_t kControlFileName[] = u"UpDateMng.txt";
// The control file is a few lines: a larger one is refused unread (as a huge image is), so
// that a damaged or hostile file cannot fill the memory.
inline constexpr std::uint64_t kMaxControlFileSize = 64u * 1024u;

// Reads UpDateMng.txt from `folder` into `descriptor`. Returns 0 when the file was opened
// and read to its end (whatever it held); -1 when it could not be opened, is held by another
// program, or is larger than kMaxControlFileSize; kControlFileReadError when reading failed
// after the open; kControlFilePathTooLong when its path is beyond the platform's limit. On
// every failure the descriptor is untouched. The title suffix is string 500 of `messages`.
// When `read` is given it receives how the file read went (status, size, holder).
inline constexpr std::int32_t kControlFileReadError = -2;
inline constexpr std::int32_t kControlFilePathTooLong = -3;
std::int32_t ReadUpdateControlFile(ProgramFiles& files, std::u16string_view folder,
                                   const OperatorMessages& messages, UpdateDescriptor& descriptor,
                                   FileReadOutcome* read = nullptr);

// The parsing rules alone, over the file's bytes, applied on top of `descriptor`.
void ParseUpdateControlFile(std::span<const std::uint8_t> bytes, std::u16string_view title_suffix,
                            UpdateDescriptor& descriptor);

// The title as the control file gives it: `shown` (a descriptor's title) without the space and
// `title_suffix` that the parsing appends to it; `shown` itself when it does not end so.
std::u16string_view ControlFileTitle(std::u16string_view shown, std::u16string_view title_suffix);

// Why a block range cannot be served by the image and its 32 block sums; kOk when it can.
enum class BlockRangeProblem { kOk, kNegativeBlock, kEndBeyondSums };
BlockRangeProblem CheckBlockRange(const UpdateDescriptor& descriptor);

}  // namespace vlx
