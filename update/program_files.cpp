#include "update/program_files.h"

namespace vlx {

std::u16string ProgramFilePath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (path.empty() || path.back() != kPathSeparator) path.push_back(kPathSeparator);
  path.append(name);
  return path;
}

FileContents ProgramFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                         std::uint64_t size_limit) {
  FileContents contents = ReadFileExclusive(path);
  if (contents.status != FileReadStatus::kOk) return contents;
  if (contents.file_size < contents.bytes.size()) contents.file_size = contents.bytes.size();
  if (contents.file_size > size_limit) {
    contents.status = FileReadStatus::kTooLarge;
    contents.bytes = {};
    return contents;
  }
  if (contents.bytes.size() > read_limit) contents.bytes.resize(read_limit);
  return contents;
}

}  // namespace vlx
