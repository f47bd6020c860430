// A record as one JSON object: the JSON Lines of --history --json, local and from the factory
// database. Keys and order are RecordFields()'; absent values are null; serial_number is the
// number (people read it as SerialNumberText shows it); `warnings` is the array, or, for a
// stored text that is no JSON or nests deeper than kWarningsDepthLimit, an array holding that
// text as one string. A value the store held out of range is written as stored (a number where
// it is one, else its text).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "history/history_record.h"

namespace vlx {

nlohmann::ordered_json RecordJson(const HistoryRecord& record);

// RecordJson as one line, without its line end. Text that is not valid UTF-8 is replaced.
std::string RecordJsonLine(const HistoryRecord& record);

}  // namespace vlx
