/*
 * Keeps program files in a map keyed by full path; Put and Remove take a bare name and join it
 * with the folder.
 */
#include "support/memory_program_files.h"

namespace vlx::gui_test {

void MemoryProgramFiles::Put(std::u16string_view name, std::vector<std::uint8_t> bytes) {
  files_[ProgramFilePath(folder_, name)] = std::move(bytes);
}

void MemoryProgramFiles::Put(std::u16string_view name, std::string_view text) {
  Put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryProgramFiles::Remove(std::u16string_view name) {
  files_.erase(ProgramFilePath(folder_, name));
}

FileContents MemoryProgramFiles::ReadFileExclusive(const std::u16string& path) {
  const auto found = files_.find(path);
  // A path that was never put, or was removed, reads as kCannotOpen with empty contents.
  if (found == files_.end()) return {FileReadStatus::kCannotOpen, {}};
  return {FileReadStatus::kOk, found->second};
}

std::vector<std::uint8_t> PatternImage() {
  std::vector<std::uint8_t> image(32 * 1024);
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Byte i is (7i + i/1024) mod 256, so the pattern shifts every kilobyte; for i = 1025 that
    // gives 7176 mod 256 = 8.
    image[i] = static_cast<std::uint8_t>((i * 7 + i / 1024) & 0xFF);
  }
  return image;
}

}  // namespace vlx::gui_test
