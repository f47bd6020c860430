// The update history as --history writes it: a table for a person, JSON Lines or CSV for a
// program (history/record_table.h, record_json.h, record_csv.h), one record at a time as it is
// read, so that a listing holds no more than one record whatever the history's length. Every
// text of the table goes through the terminal filter; the CSV guards its cells for spreadsheets.
#pragma once

#include <ostream>

#include "history/history_record.h"
#include "history/record_table.h"
#include "resources/resource_module.h"

namespace vlx::cli {

class HistoryListing {
 public:
  enum class Form { kTable, kJson, kCsv };

  // `texts` and `out` must outlive the listing.
  HistoryListing(std::ostream& out, Form form, const ResourceModule& texts);

  // Writes one record (after the heading line, written before the first record).
  void Add(const HistoryRecord& record);
  // Ends a listing that was read to its end: the heading line when there was no record.
  void Finish();

 private:
  void Heading();

  std::ostream& out_;
  Form form_;
  RecordTable table_;
  bool heading_written_ = false;
};

}  // namespace vlx::cli
