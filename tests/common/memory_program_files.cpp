/*
 * Serves program files from a map keyed by full path. Name-based calls join the name with folder_
 * through ProgramFilePath, while the At calls use the path as given. Each setter replaces any
 * earlier entry for that key, so Put after Fail clears the failure. Every read is logged in
 * requested.
 */
#include "tests/common/memory_program_files.h"

namespace vlx::test {

void MemoryProgramFiles::Put(std::u16string_view name, std::vector<std::uint8_t> bytes) {
  PutAt(ProgramFilePath(folder_, name), std::move(bytes));
}

void MemoryProgramFiles::Put(std::u16string_view name, std::string_view text) {
  Put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryProgramFiles::PutAt(const std::u16string& path, std::vector<std::uint8_t> bytes) {
  files_[path] = {FileReadStatus::kOk, std::move(bytes), 0, {}};
}

void MemoryProgramFiles::PutAt(const std::u16string& path, std::string_view text) {
  PutAt(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryProgramFiles::RemoveAt(const std::u16string& path) { files_.erase(path); }

void MemoryProgramFiles::FailAt(const std::u16string& path, FileReadStatus status, std::uint64_t size) {
  files_[path] = {status, {}, size, {}};
}

void MemoryProgramFiles::Fail(std::u16string_view name, FileReadStatus status,
                              std::string_view partial) {
  files_[ProgramFilePath(folder_, name)] = {status, {partial.begin(), partial.end()}, 0, {}};
}

void MemoryProgramFiles::Remove(std::u16string_view name) { files_.erase(ProgramFilePath(folder_, name)); }

FileContents MemoryProgramFiles::ReadFileExclusive(const std::u16string& path) {
  // Logged before lookup, so missing paths and repeated reads are each recorded.
  requested.push_back(path);
  const auto it = files_.find(path);
  if (it == files_.end()) return {FileReadStatus::kCannotOpen, {}, 0, {}};
  // Returned by value, so callers cannot change the stored entry.
  return it->second;
}

}  // namespace vlx::test
