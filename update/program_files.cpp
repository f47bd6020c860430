#include "update/program_files.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace vlx {
namespace {

// A size the system reports is only a hint for the reservation (files in /proc report 0, a
// file may grow).
constexpr std::size_t kMaxReserve = 16 * 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

// Reads until the end of the file or until `read_limit` bytes are held.
bool ReadUpTo(OpenedFile& file, std::size_t read_limit, std::vector<std::uint8_t>& bytes) {
  const std::uint64_t hint = std::min<std::uint64_t>(file.Size(), kMaxReserve);
  bytes.reserve(std::min(static_cast<std::size_t>(hint), read_limit));
  std::array<std::uint8_t, kChunk> chunk{};
  while (bytes.size() < read_limit) {
    const std::size_t want = std::min(chunk.size(), read_limit - bytes.size());
    const std::ptrdiff_t n = file.Read(std::span(chunk.data(), want));
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  return true;
}

}  // namespace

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

FileSystemProgramFiles::FileSystemProgramFiles(Clock* clock) : clock_(clock != nullptr ? *clock : own_clock_) {}

FileContents FileSystemProgramFiles::ReadFileExclusive(const std::u16string& path) {
  return ReadFileStart(path, std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::uint64_t>::max());
}

FileContents FileSystemProgramFiles::ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                                   std::uint64_t size_limit) {
  FileContents result;
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return result;
  if (NativePathLength(path) >= PathLimit()) {
    result.status = FileReadStatus::kPathTooLong;
    return result;
  }

  // A writer replacing the file holds it only briefly: wait for it rather than fail a run
  // over it.
  const std::int64_t give_up_at = clock_.Milliseconds() + kInUseWaitMs;
  std::unique_ptr<OpenedFile> file;
  for (;;) {
    FileOpening opening = OpenForReading(path);
    FileReadStatus status = opening.status;
    result.held_by = std::move(opening.held_by);
    if (status == FileReadStatus::kOk) {
      result.file_size = opening.file->Size();
      if (result.file_size > size_limit) {
        result.status = FileReadStatus::kTooLarge;
        return result;
      }
      status = opening.file->LockForReading(result.held_by);
      if (status == FileReadStatus::kOk) {
        file = std::move(opening.file);
        break;
      }
    }
    if (status != FileReadStatus::kInUse) {
      result.status = status;
      result.file_size = 0;
      return result;
    }
    // The file closes before the pause, so that the holder is not kept out meanwhile.
    opening.file.reset();
    if (clock_.Milliseconds() >= give_up_at) {
      result.status = FileReadStatus::kInUse;
      return result;
    }
    clock_.PauseMs(kInUseRetryMs);
  }
  result.held_by.clear();

  bool read_ok = false;
  try {
    read_ok = ReadUpTo(*file, read_limit, result.bytes);
  } catch (const std::bad_alloc&) {
    read_ok = false;  // a file larger than memory cannot be read whole
  }
  if (!read_ok) {
    result.bytes = {};
    result.status = FileReadStatus::kReadError;
    return result;
  }
  // A file that grew since the open: what was read counts, within the size limit.
  result.file_size = std::max<std::uint64_t>(result.file_size, result.bytes.size());
  if (result.file_size > size_limit) {
    result.bytes = {};
    result.status = FileReadStatus::kTooLarge;
    return result;
  }
  result.status = FileReadStatus::kOk;
  return result;
}

}  // namespace vlx
