// The buffer of a stream that writes a report file (--trace): what is written is collected
// and handed to the platform's report file (native::ReportFile, opened the safe way) in
// blocks. A write that fails is remembered, so that Close can say the report is incomplete.
#pragma once

#include <array>
#include <streambuf>
#include <string>

#include "cli/native_platform.h"

namespace vlx::cli {

class ReportStreamBuffer final : public std::streambuf {
 public:
  ReportStreamBuffer() = default;
  ~ReportStreamBuffer() override { Close(); }
  ReportStreamBuffer(const ReportStreamBuffer&) = delete;
  ReportStreamBuffer& operator=(const ReportStreamBuffer&) = delete;

  // See native::ReportFile::Open.
  bool Open(const std::string& path);
  // Writes what is collected and closes the file; false when any write failed on the way.
  bool Close();
  bool is_open() const { return file_.is_open(); }
  // The system's error of the failed open or write.
  int error() const { return file_.error(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  native::ReportFile file_;
  bool failed_ = false;
  std::array<char, 4096> buffer_{};
};

}  // namespace vlx::cli
