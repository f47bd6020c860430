// Records as the --history table for a person: one line per record, written as it is read.
// The columns are the fields RecordFields() places in the table (table_column), headed in the
// language of the texts in use, each as FieldText shows it. Widths are fixed per column (the
// field's width, or its heading's when wider), so that the first line needs no later record;
// a longer value is never cut: it pushes the rest of its line along.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_record.h"
#include "history/record_fields.h"
#include "resources/resource_module.h"

namespace vlx {

class RecordTable {
 public:
  // `safe` makes a text fit for the terminal (every cell, the headings included, goes through
  // it); `texts` must outlive the table.
  RecordTable(const ResourceModule& texts, std::function<std::string(std::string_view)> safe);

  std::string HeadingLine() const;
  std::string Line(const HistoryRecord& record) const;

 private:
  struct Column {
    const RecordField* field;
    std::size_t width;
  };
  std::string Join(const std::vector<std::string>& cells) const;

  const ResourceModule& texts_;
  std::function<std::string(std::string_view)> safe_;
  std::vector<Column> columns_;
};

// The width of UTF-8 `text` in terminal columns, counting wide (CJK) characters twice.
std::size_t TerminalColumns(std::string_view text);

}  // namespace vlx
