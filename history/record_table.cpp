#include "history/record_table.h"

#include <algorithm>

#include "history/record_text.h"
#include "history/table_text.h"

namespace vlx {

std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    columns += length >= 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

RecordTable::RecordTable(const ResourceModule& texts, std::function<std::string(std::string_view)> safe)
    : texts_(texts), safe_(std::move(safe)) {
  for (const RecordField& field : RecordFields()) {
    if (field.table_column <= 0) continue;
    const std::size_t heading = TerminalColumns(safe_(TableText(texts_, field.heading)));
    columns_.push_back({&field, std::max(static_cast<std::size_t>(field.width), heading)});
  }
  std::sort(columns_.begin(), columns_.end(),
            [](const Column& a, const Column& b) { return a.field->table_column < b.field->table_column; });
}

std::string RecordTable::Join(const std::vector<std::string>& cells) const {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    line += cells[c];
    if (c + 1 == cells.size()) break;
    const std::size_t used = TerminalColumns(cells[c]);
    line += std::string(used < columns_[c].width ? columns_[c].width - used + 2 : 2, ' ');
  }
  return line + "\n";
}

std::string RecordTable::HeadingLine() const {
  std::vector<std::string> cells;
  for (const Column& column : columns_) cells.push_back(safe_(TableText(texts_, column.field->heading)));
  return Join(cells);
}

std::string RecordTable::Line(const HistoryRecord& record) const {
  std::vector<std::string> cells;
  for (const Column& column : columns_) {
    const std::string text = FieldText(*column.field, record, texts_);
    cells.push_back(text.empty() ? std::string("-") : safe_(text));
  }
  return Join(cells);
}

}  // namespace vlx
