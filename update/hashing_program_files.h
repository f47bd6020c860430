// The program's files, seen through a window that takes the firmware image's SHA-256 from the
// very bytes a read of the image brings, so that a record's hash and the bytes sent can never
// come from two different files (a deploy script may replace the image between two reads).
// The command-line updater and the desktop program both read the image through it; the
// platform supplies the digest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "update/program_files.h"

namespace vlx {

using Sha256Digest = std::array<std::uint8_t, 32>;
// The platform's SHA-256 of a block of bytes.
using Sha256Function = Sha256Digest (*)(std::span<const std::uint8_t> bytes);

// The SHA-256 of `bytes` by `sha256` as the reports and records write it: 64 lower-case
// hexadecimal digits.
std::string Sha256Text(std::span<const std::uint8_t> bytes, Sha256Function sha256);

class HashingProgramFiles final : public ProgramFiles {
 public:
  // `inner` must outlive the object. Without `sha256` (null) the files are read as `inner`
  // reads them and no hash is taken.
  HashingProgramFiles(ProgramFiles& inner, Sha256Function sha256) : inner_(inner), sha256_(sha256) {}

  std::u16string GetProgramFolder() const override { return inner_.GetProgramFolder(); }
  FileContents ReadFileExclusive(const std::u16string& path) override;
  // A read of the firmware image (found by its file name) reads the whole file within
  // `size_limit`, hashes it, and then hands on only the `read_limit` bytes asked for.
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                             std::uint64_t size_limit) override;

  // The last image read's SHA-256 (64 lower-case hex digits); nothing when the last read did
  // not bring the whole file.
  const std::optional<std::string>& image_sha256() const { return image_sha256_; }
  // The same, forgotten at once: a program that makes several runs takes each run's hash
  // once, so that a run that read no image is never given the one before it.
  std::optional<std::string> TakeImageSha256() { return std::exchange(image_sha256_, std::nullopt); }

 private:
  ProgramFiles& inner_;
  Sha256Function sha256_;
  std::optional<std::string> image_sha256_;
};

}  // namespace vlx
