// The program's folder and the reading of its input files on Linux.
//
// The folder comes from /proc/self/exe (the program file itself, symbolic links resolved),
// converted to UTF-16 by utf.h, so a folder whose name is not valid UTF-8 still leads back
// to the same files.
//
// The lock: the file is opened read-only and locked with flock(LOCK_SH | LOCK_NB), the lock
// that readers share and that a writer's exclusive lock keeps out. Readers (a backup, a virus
// scanner, `flock -s`) never stop a read; a file that a writer holds locked is waited for,
// then reported in use, with the writers that /proc/locks names. A process that merely has
// the file open, without a lock, is not seen. The rules of the read are update/program_files.h's.
#pragma once

#include <string>
#include <string_view>

#include "update/program_files.h"

namespace vlx {

class PosixProgramFiles final : public FileSystemProgramFiles {
 public:
  using FileSystemProgramFiles::FileSystemProgramFiles;

  // The folder of the running program; empty if /proc/self/exe cannot be read.
  std::u16string GetProgramFolder() const override;

 protected:
  // The path's UTF-8 form against PATH_MAX.
  std::size_t NativePathLength(const std::u16string& path) const override;
  std::size_t PathLimit() const override;
  // kPathTooLong for a name the file system finds too long; kCannotOpen for a missing file,
  // no permission, or anything that is not a regular file (a directory, a FIFO, a device:
  // opened without waiting, then refused).
  FileOpening OpenForReading(const std::u16string& path) override;
};

namespace posix {

// The folder part of a program's path: the last component and the '/' before it removed,
// except that the root keeps its '/'. A path without '/' gives an empty folder.
std::u16string ProgramFolderOf(std::string_view program_path);

// The processes that /proc/locks (its text in `locks`) names as holding a writer's lock on
// the file `device`:`inode` (the locks that keep a reader out; readers' locks are not named),
// as "name (pid N)" joined by ", ", the name read by `command_of`; empty when it names none.
std::string LockHoldersOf(std::string_view locks, unsigned device_major, unsigned device_minor,
                          unsigned long long inode, std::string (*command_of)(int pid));

}  // namespace posix

}  // namespace vlx
