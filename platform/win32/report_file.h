// A file that a program writes a report into (a trace, say), opened the safe way: a symbolic
// link or junction planted at its path is never followed, so that nobody can make the
// program truncate or fill another file through it. A regular file is emptied first; a device
// named on purpose (NUL) is written as it is.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace vlx::win32 {

class ReportFile final : public std::streambuf {
 public:
  ReportFile() = default;
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens or creates `path` (UTF-8) for writing. False, with the system's error kept in
  // error(), when the path is a reparse point (a link), a folder, or cannot be opened.
  bool Open(const std::string& path);
  // Writes what is buffered and closes the file; false when any write failed on the way.
  bool Close();
  bool is_open() const { return handle_ != nullptr; }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  void* handle_ = nullptr;
  int error_ = 0;
  bool failed_ = false;
  std::array<char, 4096> buffer_{};
};

}  // namespace vlx::win32
