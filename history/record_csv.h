// Records as CSV (RFC 4180, CRLF line ends): --history --csv, local and from the factory
// database. The heading line holds RecordFields()' names; each record is one line, written as
// it is read.
//
// Cells: numbers as they are; booleans true/false; absent values empty; `warnings` its JSON
// text. The serial number is its eight upper-case hex digits after a '#' ("#40012345"): bare,
// a spreadsheet would take 40012345 for a number, 4001E345 for an exponent and 00012345 without
// its zeros, while a cell like ="40012345" is a formula; '#' starts no number, formula or date
// in any of them, and a script strips that one character to compare with the unit's label (the
// JSON Lines carry the number). A text cell that a spreadsheet would take for a formula (it
// starts with =, +, -, @, a tab or a carriage return) gets a leading apostrophe. A value the
// store held out of range is written as stored.
#pragma once

#include <string>

#include "history/history_record.h"

namespace vlx {

std::string RecordCsvHeading();
std::string RecordCsvLine(const HistoryRecord& record);

}  // namespace vlx
