// The program's folder and the reading of its input files on Linux.
//
// The folder comes from /proc/self/exe (the program file itself, symbolic links resolved),
// converted to UTF-16 by utf.h, so a folder whose name is not valid UTF-8 still leads back
// to the same files.
//
// "Without sharing": Linux has no open that denies sharing. The nearest form is taken: the
// file is opened read-only and locked with flock(LOCK_EX | LOCK_NB), so a file that another
// process (or another open of this one) holds locked fails like a missing one. A process
// that merely has the file open, without a lock, is not seen.
#pragma once

#include <string>
#include <string_view>

#include "update/program_files.h"

namespace vlx {

class PosixProgramFiles final : public ProgramFiles {
 public:
  // The folder of the running program; empty if /proc/self/exe cannot be read.
  std::u16string GetProgramFolder() const override;

  // kPathTooLong: a path whose UTF-8 form does not fit PATH_MAX (refused before any system
  // call), or one with a name the file system finds too long. kCannotOpen: an empty path or
  // one holding U+0000 (refused before any system call), a missing file, no permission, a
  // file locked by another open, or anything that is not a regular file (a directory, a
  // FIFO, a device: opened without waiting, then refused). kReadError: opened and locked,
  // but a read failed; no bytes are returned then. The lock ends when the file is closed,
  // before this returns.
  FileContents ReadFileExclusive(const std::u16string& path) override;

  // The size that fstat reports is judged before the lock and the first read.
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                             std::uint64_t size_limit) override;
};

namespace posix {

// The folder part of a program's path: the last component and the '/' before it removed,
// except that the root keeps its '/'. A path without '/' gives an empty folder.
std::u16string ProgramFolderOf(std::string_view program_path);

}  // namespace posix

}  // namespace vlx
