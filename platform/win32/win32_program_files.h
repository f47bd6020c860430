// The program's folder and the reading of its input files on Windows.
//
// Paths stay UTF-16 from end to end (the wide-character calls), so any file name the system
// can hold is read. The file is opened sharing reading only: other readers open it alongside,
// no writer can open it while it is read; an open refused because another process (or another
// open of this one) has the file open for writing, or shares no reading, is waited for, then
// reported in use. The rules of the read are update/program_files.h's.
#pragma once

#include <string>

#include "update/program_files.h"

namespace vlx {

class Win32ProgramFiles final : public FileSystemProgramFiles {
 public:
  using FileSystemProgramFiles::FileSystemProgramFiles;

  // The folder of the running program (GetModuleFileNameW); empty if it cannot be had.
  std::u16string GetProgramFolder() const override;

 protected:
  // UTF-16 units against MAX_PATH, the limit of the Windows calls without the "\\?\" form; a
  // relative path counts with the current folder in front, as the system makes it.
  std::size_t NativePathLength(const std::u16string& path) const override;
  std::size_t PathLimit() const override;
  // kPathTooLong for a path the system finds too long; kInUse for a sharing violation or a
  // lock violation; kCannotOpen for a missing file, no permission, or anything that is not
  // a plain file (a folder, a device).
  FileOpening OpenForReading(const std::u16string& path) override;
};

namespace win32 {

// The folder part of a program's path: the last component and the separator before it
// removed, except that a drive's root keeps its '\' ("C:\"). Both '\' and '/' separate.
std::u16string ProgramFolderOf(std::u16string_view program_path);

}  // namespace win32

}  // namespace vlx
