// Feeds arbitrary bytes to the control file reader as the contents of UpDateMng.txt, then
// judges the block range it produced. Besides memory errors it stops on a broken rule: a
// block that is neither a number nor -1, a range judged against the wrong bounds, a title
// without its suffix, a text character that no single byte can give, or a second reading
// of the same file that changes what the first one set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "update/control_file.h"

namespace {

constexpr char16_t kSuffix[] = u"SUFFIX\u30d5";

bool SingleByteText(const std::u16string& text) {
  for (const char16_t c : text) {
    if (c > 0xFF) return false;
  }
  return true;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  vlx::UpdateDescriptor descriptor;
  vlx::ParseUpdateControlFile(bytes, kSuffix, descriptor);

  Require(descriptor.first_block >= -1 && descriptor.end_block >= -1);
  const std::u16string suffix = std::u16string(u" ") + kSuffix;
  if (!descriptor.title.empty()) {
    Require(descriptor.title.size() >= suffix.size() &&
            descriptor.title.compare(descriptor.title.size() - suffix.size(), suffix.size(), suffix) == 0);
    Require(SingleByteText(descriptor.title.substr(0, descriptor.title.size() - suffix.size())));
  }
  Require(SingleByteText(descriptor.version) && SingleByteText(descriptor.region));

  const vlx::BlockRangeProblem problem = vlx::CheckBlockRange(descriptor);
  const bool negative = descriptor.first_block < 0 || descriptor.end_block < 0;
  if (negative) {
    Require(problem == vlx::BlockRangeProblem::kNegativeBlock);
  } else if (descriptor.end_block > 32) {
    Require(problem == vlx::BlockRangeProblem::kEndBeyondSums);
  } else {
    Require(problem == vlx::BlockRangeProblem::kOk);
  }

  // The last line of each tag wins, so reading the file again over its own result changes
  // nothing.
  vlx::UpdateDescriptor again = descriptor;
  vlx::ParseUpdateControlFile(bytes, kSuffix, again);
  Require(again == descriptor);
  return 0;
}
