// The program's files, seen through a window that takes the firmware image's SHA-256 from the
// very bytes a read of the image brings, so that a report's hash and the bytes sent can never
// come from two different files (a deploy script may replace the image between two reads).
#pragma once

#include <optional>
#include <string>

#include "update/program_files.h"

namespace vlx::cli {

class HashingProgramFiles final : public ProgramFiles {
 public:
  explicit HashingProgramFiles(ProgramFiles& inner) : inner_(inner) {}

  std::u16string GetProgramFolder() const override { return inner_.GetProgramFolder(); }
  FileContents ReadFileExclusive(const std::u16string& path) override;
  // A read of the firmware image (found by its file name) reads the whole file within
  // `size_limit`, hashes it, and then hands on only the `read_limit` bytes asked for.
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                             std::uint64_t size_limit) override;

  // The last image read's SHA-256 (64 lower-case hex digits); nothing when the last read did
  // not bring the whole file.
  const std::optional<std::string>& image_sha256() const { return image_sha256_; }

 private:
  ProgramFiles& inner_;
  std::optional<std::string> image_sha256_;
};

}  // namespace vlx::cli
