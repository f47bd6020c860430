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

// A path of this many UTF-16 units or more counts as a file that cannot be opened.
inline constexpr std::size_t kMaxPathUnits = 260;

enum class FileReadStatus {
  kOk,          // opened and read whole
  kCannotOpen,  // missing, no permission, held by another process, or path too long
  kReadError,   // opened, but reading failed part-way
};

struct FileContents {
  FileReadStatus status = FileReadStatus::kCannotOpen;
  std::vector<std::uint8_t> bytes;
};

class ProgramFiles {
 public:
  virtual ~ProgramFiles() = default;

  // Folder of the running program, without a trailing separator except at the root.
  virtual std::u16string GetProgramFolder() const = 0;

  // Opens `path` for reading only and without sharing (an exclusive, non-blocking lock: a
  // file that another process holds locked fails like a missing one), reads it whole and
  // closes it.
  virtual FileContents ReadFileExclusive(const std::u16string& path) = 0;
};

// `folder`, one separator (none when folder already ends in one) and `name`.
std::u16string ProgramFilePath(std::u16string_view folder, std::u16string_view name);

}  // namespace vlx
