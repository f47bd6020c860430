#include "cli/report_stream.h"

namespace vlx::cli {

bool ReportStreamBuffer::Open(const std::string& path) {
  Close();
  failed_ = false;
  if (!file_.Open(path)) return false;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

bool ReportStreamBuffer::Drain() {
  if (!failed_ && pptr() > pbase()) {
    failed_ = !file_.Write({pbase(), static_cast<std::size_t>(pptr() - pbase())});
  }
  // What could not be written is dropped: the report is incomplete either way, and Close
  // says so.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return !failed_;
}

ReportStreamBuffer::int_type ReportStreamBuffer::overflow(int_type c) {
  if (!file_.is_open() || !Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ReportStreamBuffer::sync() { return file_.is_open() && Drain() ? 0 : -1; }

bool ReportStreamBuffer::Close() {
  if (!file_.is_open()) return !failed_;
  Drain();
  if (!file_.Close()) failed_ = true;
  setp(nullptr, nullptr);
  return !failed_;
}

}  // namespace vlx::cli
