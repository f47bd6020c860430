// Where the program's input files lie and how they are read. The platform layer implements
// it (the running program's folder, a read-only open that no other process may share).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlx {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

enum class FileReadStatus {
  kOk,           // opened and read (whole, or as far as the reader asked)
  kCannotOpen,   // missing, no permission, held by another process
  kReadError,    // opened, but reading failed part-way
  kPathTooLong,  // the path is longer than the platform's own limit; nothing was opened
  kTooLarge,     // larger than the reader accepts; refused before anything was read
};

struct FileContents {
  FileReadStatus status = FileReadStatus::kCannotOpen;
  std::vector<std::uint8_t> bytes;
  // The file's size when it was opened; `bytes` may hold only its start (ReadFileStart).
  // 0 when unknown (a failed open).
  std::uint64_t file_size = 0;
};

class ProgramFiles {
 public:
  virtual ~ProgramFiles() = default;

  // Folder of the running program, without a trailing separator except at the root.
  virtual std::u16string GetProgramFolder() const = 0;

  // Opens `path` for reading only and without sharing (an exclusive, non-blocking lock: a
  // file that another process holds locked fails like a missing one), reads it whole and
  // closes it.
  // The path-length rule is the platform's own and is applied here, nowhere else: a path
  // beyond it gives kPathTooLong.
  virtual FileContents ReadFileExclusive(const std::u16string& path) = 0;

  // As ReadFileExclusive, for files that may be hostile in size: a file of more than
  // `size_limit` bytes is refused with kTooLarge before any of it is read, and no more than
  // its first `read_limit` bytes are read (file_size still tells the whole size). The
  // default reads the whole file and then applies both limits; implementations over a real
  // file system check the size first.
  virtual FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                     std::uint64_t size_limit);
};

// `folder`, one separator (none when folder already ends in one) and `name`.
std::u16string ProgramFilePath(std::u16string_view folder, std::u16string_view name);

}  // namespace vlx
