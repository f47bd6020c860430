// The program's folder and the reading of its input files on Windows.
//
// Paths stay UTF-16 from end to end (the wide-character calls), so any file name the system
// can hold is read. "Without sharing" is the system's own: the file is opened with no share
// mode, so an open by another process (or another open of this one) makes it fail like a
// missing file, and nobody can open it while it is read.
#pragma once

#include <string>

#include "update/program_files.h"

namespace vlx {

class Win32ProgramFiles final : public ProgramFiles {
 public:
  // The folder of the running program (GetModuleFileNameW); empty if it cannot be had.
  std::u16string GetProgramFolder() const override;

  // kPathTooLong: a path of MAX_PATH characters or more, the limit of the Windows calls
  // without the "\\?\" form, also where a relative path reaches it with the current folder in
  // front (refused before the file is touched), or one the system finds too long.
  // kCannotOpen: an empty path or one holding U+0000, a missing file, no permission, a
  // file another open holds, or anything that is not a plain file (a folder, a device).
  // kReadError: opened, but a read failed; no bytes are returned then.
  FileContents ReadFileExclusive(const std::u16string& path) override;

  // The size the system reports is judged right after the open, before the first read.
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                             std::uint64_t size_limit) override;
};

namespace win32 {

// The folder part of a program's path: the last component and the separator before it
// removed, except that a drive's root keeps its '\' ("C:\"). Both '\' and '/' separate.
std::u16string ProgramFolderOf(std::u16string_view program_path);

}  // namespace win32

}  // namespace vlx
