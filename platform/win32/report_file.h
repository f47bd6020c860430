// A file that a program writes a report into (a trace, say), opened the safe way: a symbolic
// link or junction planted at its path is never followed, so that nobody can make the program
// truncate or fill another file through it. A regular file is emptied first; a device named
// on purpose (NUL) is written as it is. Only the system calls: buffering is the caller's.
#pragma once

#include <span>
#include <string>

namespace vlx::win32 {

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens or creates `path` (UTF-8) for writing. False, with the system's error kept in
  // error(), when the path is a reparse point (a link), a folder, or cannot be opened.
  bool Open(const std::string& path);
  // Writes all of `bytes`; false (error() tells why) when the system took not all of them.
  bool Write(std::span<const char> bytes);
  // Closes the file; false when the close failed (the last data may be lost).
  bool Close();
  bool is_open() const { return handle_ != nullptr; }
  int error() const { return error_; }

 private:
  void* handle_ = nullptr;
  int error_ = 0;
};

}  // namespace vlx::win32
