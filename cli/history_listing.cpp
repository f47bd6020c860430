#include "cli/history_listing.h"

#include <string>

#include "cli/console.h"
#include "history/record_csv.h"
#include "history/record_json.h"

namespace vlx::cli {

HistoryListing::HistoryListing(std::ostream& out, Form form, const ResourceModule& texts)
    : out_(out), form_(form), table_(texts, [](std::string_view text) { return Console::TerminalText(text); }) {}

void HistoryListing::Heading() {
  if (heading_written_) return;
  heading_written_ = true;
  if (form_ == Form::kTable) out_ << table_.HeadingLine();
  if (form_ == Form::kCsv) out_ << RecordCsvHeading();
}

void HistoryListing::Add(const HistoryRecord& record) {
  const bool first = !heading_written_;
  Heading();
  switch (form_) {
    case Form::kTable: out_ << table_.Line(record); break;
    case Form::kJson: out_ << RecordJsonLine(record) << '\n'; break;
    case Form::kCsv: out_ << RecordCsvLine(record); break;
  }
  // The first lines at once, however long the rest takes; then in the stream's own pieces.
  if (first) out_.flush();
}

void HistoryListing::Finish() {
  Heading();
  out_.flush();
}

}  // namespace vlx::cli
