// The update history as --history writes it: a table for a person, JSON Lines or CSV for
// a program. Every text of a record may come from outside (a control file's title, a device's
// name), so the table filters it for the terminal and the CSV guards it for spreadsheets.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "history/history_record.h"

namespace vlx::cli {

// One record with the --json report's field names where they apply (outcome, code,
// serial_number as a number, region, title, version, image_sha256, warnings as an array,
// duration_ms) and the history's own: id, uid, time_utc, host, user, program,
// program_version, station, device, usb_serial, first_block, end_block, blocks_sent,
// blocks_verified, steps, step_total. Absent values are null.
nlohmann::ordered_json HistoryJson(const HistoryRecord& record);

// One line per record, the header line first; columns aligned.
std::string HistoryTable(const std::vector<HistoryRecord>& records);

// RFC 4180: a header line of the JSON field names, then one line per record, CRLF line ends.
// A text cell that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab
// or a carriage return) gets a leading apostrophe; numbers are written as they are.
std::string HistoryCsv(const std::vector<HistoryRecord>& records);

}  // namespace vlx::cli
