#include "cli/history_listing.h"

#include <string>

#include "cli/console.h"
#include "history/record_csv.h"
#include "history/record_json.h"
#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx::cli {

namespace {

// The line `line` (ending in `end`) with `cell` as its last column.
std::string WithLastCell(std::string line, std::string_view end, std::string_view separator, std::string_view cell) {
  if (line.ends_with(end)) line.resize(line.size() - end.size());
  return line.append(separator).append(cell).append(end);
}

}  // namespace

HistoryListing::HistoryListing(std::ostream& out, Form form, const ResourceModule& texts, bool marks_waiting)
    : out_(out),
      form_(form),
      table_(texts, [](std::string_view text) { return Console::TerminalText(text); }),
      marks_waiting_(marks_waiting),
      waiting_word_(Console::TerminalText(TableText(texts, kStrHistoryWaiting))) {}

void HistoryListing::Heading() {
  if (heading_written_) return;
  heading_written_ = true;
  if (form_ == Form::kTable) {
    // The mark comes first, where a fixed width keeps every column in place.
    if (marks_waiting_) out_ << waiting_word_ << "  ";
    out_ << table_.HeadingLine();
  }
  if (form_ == Form::kCsv) out_ << (marks_waiting_ ? WithLastCell(RecordCsvHeading(), "\r\n", ",", "waiting") : RecordCsvHeading());
}

void HistoryListing::Add(const HistoryRecord& record, bool waiting) {
  const bool first = !heading_written_;
  Heading();
  if (!marks_waiting_) {
    switch (form_) {
      case Form::kTable: out_ << table_.Line(record); break;
      case Form::kJson: out_ << RecordJsonLine(record) << '\n'; break;
      case Form::kCsv: out_ << RecordCsvLine(record); break;
    }
  } else {
    const std::string_view flag = waiting ? "true" : "false";
    switch (form_) {
      case Form::kTable:
        out_ << (waiting ? waiting_word_ : std::string(TerminalColumns(waiting_word_), ' ')) << "  " << table_.Line(record);
        break;
      case Form::kJson: out_ << WithLastCell(RecordJsonLine(record), "}", ",\"waiting\":", flag) << '\n'; break;
      case Form::kCsv: out_ << WithLastCell(RecordCsvLine(record), "\r\n", ",", flag); break;
    }
  }
  // The first lines at once, however long the rest takes; then in the stream's own pieces.
  if (first) out_.flush();
}

void HistoryListing::Finish() {
  Heading();
  out_.flush();
}

}  // namespace vlx::cli
