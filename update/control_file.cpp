#include "update/control_file.h"

#include <array>
#include <limits>

#include "update/string_ids.h"
#include "update/update_state.h"

namespace vlx {
namespace {

// Tags in the order in which a line is searched: the first one found decides the line.
enum class Tag { kTitle, kRegion, kVersion, kFirstBlock, kEndBlock, kLabel };
struct TagEntry {
  std::u16string_view text;
  Tag tag;
};
constexpr std::array<TagEntry, 6> kTags{{
    {u"#T#", Tag::kTitle},
    {u"#D#", Tag::kRegion},
    {u"#V#", Tag::kVersion},
    {u"#S#", Tag::kFirstBlock},
    {u"#E#", Tag::kEndBlock},
    {u"#L#", Tag::kLabel},
}};

// The value starts after the three tag characters and one separator, counted from the start
// of the line wherever the tag itself stood.
constexpr std::size_t kValueOffset = 4;

// Between the file's title and the caption the title is shown with.
constexpr char16_t kTitleSeparator = u' ';

// Block numbers: digits only (none at all reads as 0), saturating at the largest 32-bit
// value; anything else marks the block as not written in digits.
std::int32_t BlockNumber(std::u16string_view value) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int32_t number = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return -1;
    const auto digit = static_cast<std::int32_t>(c - u'0');
    // Once saturated, further digits keep it there; the rest is still checked for digits.
    number = number > (kMax - digit) / 10 ? kMax : number * 10 + digit;
  }
  return number;
}

void ApplyLine(std::u16string_view line, std::u16string_view title_suffix,
               UpdateDescriptor& descriptor) {
  for (const TagEntry& entry : kTags) {
    if (line.find(entry.text) == std::u16string_view::npos) continue;
    const std::u16string_view value =
        line.size() > kValueOffset ? line.substr(kValueOffset) : std::u16string_view{};
    switch (entry.tag) {
      case Tag::kTitle:
        descriptor.title.assign(value);
        descriptor.title.push_back(kTitleSeparator);
        descriptor.title.append(title_suffix);
        break;
      case Tag::kRegion: descriptor.region.assign(value); break;
      case Tag::kVersion: descriptor.version.assign(value); break;
      case Tag::kFirstBlock: descriptor.first_block = BlockNumber(value); break;
      case Tag::kEndBlock: descriptor.end_block = BlockNumber(value); break;
      case Tag::kLabel: break;  // recognised, and has no effect
    }
    return;
  }
}

}  // namespace

void ParseUpdateControlFile(std::span<const std::uint8_t> bytes, std::u16string_view title_suffix,
                            UpdateDescriptor& descriptor) {
  // 8-bit text without a code page: every byte is the character of the same number.
  const std::u16string text(bytes.begin(), bytes.end());
  const std::u16string_view all(text);

  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t lf = all.find(u'\n', start);
    const std::size_t stop = lf == std::u16string_view::npos ? all.size() : lf;
    std::u16string_view line = all.substr(start, stop - start);
    // CR LF ends a line like LF; a CR anywhere else is an ordinary character of the line.
    if (lf != std::u16string_view::npos && !line.empty() && line.back() == u'\r') {
      line.remove_suffix(1);
    }
    ApplyLine(line, title_suffix, descriptor);
    if (lf == std::u16string_view::npos) break;
    start = lf + 1;
  }
}

std::int32_t ReadUpdateControlFile(ProgramFiles& files, std::u16string_view folder,
                                   const OperatorMessages& messages, UpdateDescriptor& descriptor,
                                   FileReadOutcome* read) {
  const std::u16string path = ProgramFilePath(folder, kControlFileName);
  const FileContents contents = files.ReadFileStart(path, kMaxControlFileSize, kMaxControlFileSize);
  if (read != nullptr) *read = {contents.status, contents.file_size, contents.held_by};
  switch (contents.status) {
    case FileReadStatus::kCannotOpen:
    case FileReadStatus::kInUse:
    case FileReadStatus::kTooLarge: return -1;
    case FileReadStatus::kPathTooLong: return kControlFilePathTooLong;
    case FileReadStatus::kReadError: return kControlFileReadError;  // a torn read is no success
    case FileReadStatus::kOk: break;
  }

  // Parse into a copy, so that the descriptor changes only as a whole.
  UpdateDescriptor parsed = descriptor;
  ParseUpdateControlFile(contents.bytes, messages.LoadResString(kStrCaption), parsed);
  descriptor = std::move(parsed);
  return 0;
}

std::u16string_view ControlFileTitle(std::u16string_view shown, std::u16string_view title_suffix) {
  if (shown.size() <= title_suffix.size() || !shown.ends_with(title_suffix)) return shown;
  const std::u16string_view title = shown.substr(0, shown.size() - title_suffix.size());
  return title.ends_with(kTitleSeparator) ? title.substr(0, title.size() - 1) : shown;
}

BlockRangeProblem CheckBlockRange(const UpdateDescriptor& descriptor) {
  if (descriptor.first_block < 0 || descriptor.end_block < 0) return BlockRangeProblem::kNegativeBlock;
  if (descriptor.end_block > static_cast<std::int32_t>(kBlockSumCount)) {
    return BlockRangeProblem::kEndBeyondSums;
  }
  return BlockRangeProblem::kOk;
}

}  // namespace vlx
