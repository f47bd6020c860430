// Where the program's input files lie and how they are read. The rules of a read (path
// limit, size limits, short reads, waiting while a writer holds the file) are written here
// once, in FileSystemProgramFiles; the platform layer supplies only its system calls (the
// running program's folder, a read-only open that keeps writers out while it reads).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/clock.h"

namespace vlx {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

enum class FileReadStatus {
  kOk,           // opened and read (whole, or as far as the reader asked)
  kCannotOpen,   // missing, no permission, not a plain file
  kReadError,    // opened, but reading failed part-way
  kPathTooLong,  // the path is longer than the platform's own limit; nothing was opened
  kTooLarge,     // larger than the reader accepts; refused before anything was read
  kInUse,        // another program held the file for as long as the reader waited
};

struct FileContents {
  FileReadStatus status = FileReadStatus::kCannotOpen;
  std::vector<std::uint8_t> bytes;
  // The file's size when it was opened; `bytes` may hold only its start (ReadFileStart).
  // 0 when unknown (a failed open).
  std::uint64_t file_size = 0;
  // kInUse: who holds the file ("name (pid N)", several joined by ", ") where the system
  // tells; empty otherwise.
  std::u16string held_by;
};

// How a read went, for whoever reports on it: the status, the file's whole size and, for a
// file in use, its holder.
struct FileReadOutcome {
  FileReadStatus status = FileReadStatus::kCannotOpen;
  std::uint64_t file_size = 0;
  std::u16string held_by;
};

class ProgramFiles {
 public:
  virtual ~ProgramFiles() = default;

  // Folder of the running program, without a trailing separator except at the root.
  virtual std::u16string GetProgramFolder() const = 0;

  // Opens `path` for reading only, with no writer let in while it is read, reads it whole and
  // closes it. Other readers (a backup, a virus scanner, a second station on the same
  // folder) read alongside; a file that a writer holds (one in the middle of replacing it) is
  // waited for a little and then gives kInUse. The
  // path-length rule is the platform's own: a path beyond it gives kPathTooLong.
  virtual FileContents ReadFileExclusive(const std::u16string& path) = 0;

  // As ReadFileExclusive, for files that may be hostile in size: a file of more than
  // `size_limit` bytes is refused with kTooLarge before any of it is read, and no more than
  // its first `read_limit` bytes are read (file_size still tells the whole size). The
  // default reads the whole file and then applies both limits; implementations over a real
  // file system check the size first.
  virtual FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                                     std::uint64_t size_limit);
};

// A file the platform has opened for reading: its size when opened, and reads of its bytes.
// Closing it (destroying it) ends any lock it holds.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // The size the system reports for the open file (a hint: a file may grow or report 0).
  virtual std::uint64_t Size() const = 0;
  // Takes a reader's lock, which other readers share and which keeps writers out, without
  // waiting: kOk, or kInUse while a writer holds the file (with `held_by` set where the
  // system tells who). A platform whose open already keeps writers out has nothing more to
  // take.
  virtual FileReadStatus LockForReading(std::u16string& held_by) = 0;
  // Reads up to `buffer.size()` bytes: how many arrived, 0 at the end of the file, -1 when
  // reading failed (an interrupted call is retried inside).
  virtual std::ptrdiff_t Read(std::span<std::uint8_t> buffer) = 0;
};

// The result of a platform's open: kOk with the file, or why not (kCannotOpen, kPathTooLong
// for a name the file system finds too long, kInUse with the holder where the system tells).
struct FileOpening {
  FileReadStatus status = FileReadStatus::kCannotOpen;
  std::unique_ptr<OpenedFile> file;
  std::u16string held_by;
};

// Program files read from a real file system: the one place of the reading rules. A
// platform adds its folder, its path-length measure and its open.
//
// How a read goes: an empty path or one holding U+0000 gives kCannotOpen and a path of
// PathLimit() native units or more gives kPathTooLong, both before any system call. A file
// larger than the size limit is refused with kTooLarge before it is locked or read. A file
// that a writer holds is tried again every kInUseRetryMs until kInUseWaitMs have
// passed on the clock, then kInUse. A read that fails part-way gives kReadError with no
// bytes; a file that grew while it was read is judged by what was read.
class FileSystemProgramFiles : public ProgramFiles {
 public:
  static constexpr std::int32_t kInUseRetryMs = 100;
  static constexpr std::int32_t kInUseWaitMs = 2000;

  // `clock` times the waits for a file in use (a RealClock of its own when none is given);
  // it must outlive this object.
  explicit FileSystemProgramFiles(Clock* clock = nullptr);

  FileContents ReadFileExclusive(const std::u16string& path) final;
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit, std::uint64_t size_limit) final;

 protected:
  // The length of `path` in the units the system's limit counts (bytes of its native form,
  // or UTF-16 units), and that limit, which counts the terminating NUL.
  virtual std::size_t NativePathLength(const std::u16string& path) const = 0;
  virtual std::size_t PathLimit() const = 0;
  // Opens `path` (not empty, no U+0000, within the limit) read-only, without waiting; only
  // a plain file opens (a directory, a FIFO or a device gives kCannotOpen).
  virtual FileOpening OpenForReading(const std::u16string& path) = 0;

 private:
  RealClock own_clock_;
  Clock& clock_;
};

// `folder`, one separator (none when folder already ends in one) and `name`.
std::u16string ProgramFilePath(std::u16string_view folder, std::u16string_view name);

}  // namespace vlx
