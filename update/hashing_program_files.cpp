#include "update/hashing_program_files.h"

#include <algorithm>

#include "link/hex_format.h"
#include "update/firmware_image.h"

namespace vlx {
namespace {

bool IsImagePath(std::u16string_view path) {
  const std::u16string_view name = kFirmwareFileName;
  return path.ends_with(name) &&
         (path.size() == name.size() || path[path.size() - name.size() - 1] == kPathSeparator);
}

}  // namespace

std::string Sha256Text(std::span<const std::uint8_t> bytes, Sha256Function sha256) {
  return FormatHexBytes(sha256(bytes), HexCase::kLower);
}

FileContents HashingProgramFiles::ReadFileExclusive(const std::u16string& path) {
  return inner_.ReadFileExclusive(path);
}

FileContents HashingProgramFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                                std::uint64_t size_limit) {
  if (sha256_ == nullptr || !IsImagePath(path)) return inner_.ReadFileStart(path, read_limit, size_limit);
  const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(size_limit, SIZE_MAX));
  FileContents contents = inner_.ReadFileStart(path, std::max(read_limit, whole), size_limit);
  image_sha256_.reset();
  if (contents.status == FileReadStatus::kOk && contents.bytes.size() == contents.file_size) {
    image_sha256_ = Sha256Text(contents.bytes, sha256_);
  }
  if (contents.bytes.size() > read_limit) contents.bytes.resize(read_limit);
  return contents;
}

}  // namespace vlx
