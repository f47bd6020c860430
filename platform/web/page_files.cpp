/*
 * Keeps the page's files in a map from path to bytes and answers the engine's reads from it. Put
 * replaces what a path held, and Remove drops it.
 */
#include "platform/web/page_files.h"

#include <algorithm>

namespace vlx::web {

void PageFiles::Put(std::u16string path, std::vector<std::uint8_t> bytes) {
  if (path.empty()) return;
  files_[std::move(path)] = std::move(bytes);
}

void PageFiles::Remove(const std::u16string& path) { files_.erase(path); }

FileContents PageFiles::ReadFileExclusive(const std::u16string& path) {
  const auto found = files_.find(path);
  // A path that was never put, or was removed, reads as a default FileContents.
  if (found == files_.end()) return {};
  // The whole file is returned, with its full size.
  return {FileReadStatus::kOk, found->second, found->second.size(), {}};
}

FileContents PageFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                      std::uint64_t size_limit) {
  const auto found = files_.find(path);
  if (found == files_.end()) return {};
  const std::vector<std::uint8_t>& bytes = found->second;
  // A file above size_limit gives kTooLarge with its size and no bytes.
  if (bytes.size() > size_limit) return {FileReadStatus::kTooLarge, {}, bytes.size(), {}};
  // For example, a 10-byte file with read_limit 4 yields its first 4 bytes and size 10.
  const std::size_t count = std::min(read_limit, bytes.size());
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(count);
  return {FileReadStatus::kOk, std::vector<std::uint8_t>(bytes.begin(), end), bytes.size(), {}};
}

}  // namespace vlx::web
