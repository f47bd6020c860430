// One record of the update history: what one run did to one unit, with what, where, when and
// by whom. Every program appends one per unit it ran on (the desktop dialog, the station, the
// command-line updater's single run and each unit of a batch); the factory later reads them to
// answer "which firmware did this unit get, when, at which station, and did every block
// verify?".
//
// Texts are UTF-8, as they are stored and listed. Field names follow the --json report where
// both have the field (outcome, code, serial_number, region, title, version, image_sha256,
// warnings, duration_ms).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "update/update_controller.h"
#include "update/update_descriptor.h"

namespace vlx {

struct HistoryRecord {
  std::int64_t id = 0;                // given by the local store; 0 until stored
  std::string uid;                    // given by the local store: unique across every station,
                                      // so that a factory server keeps a record once however
                                      // often it is sent
  std::string time_utc;               // when the run ended: "2026-12-17T19:58:01.123Z"
  std::string host;                   // the machine the run was made on (the station's name)
  std::string user;                   // the account that ran the program
  std::string program;                // "vlx880gw-update", "VLX880GW_Ostrevin"
  std::string program_version;        // "1.0.0"
  bool station = false;               // made by the production station window
  std::string device;                 // the unit's port ("/dev/ttyACM0", "COM3"); empty: none found
  std::string usb_serial;             // the USB serial number of that port; empty: unknown
  std::optional<std::uint32_t> serial_number;  // the unit's, once it was read
  std::string region;                 // the unit's region, with its serial number
  std::string title;                  // the control file's title, as the file writes it
  std::string version;                // the control file's version
  std::optional<std::string> image_sha256;  // of the image bytes the run read (64 hex digits)
  std::int32_t first_block = 0;       // the control file's block range [first, end)
  std::int32_t end_block = 0;
  std::string outcome;                // OutcomeName(): "succeeded", "update_failed", ...
  std::optional<std::int32_t> code;   // the sequence's result, when the update ran
  std::string warnings;               // the --json report's "warnings" array, as JSON text
  std::int32_t blocks_sent = 0;
  std::int32_t blocks_verified = 0;
  std::int32_t steps = 0;
  std::int32_t step_total = 0;
  std::int64_t duration_ms = 0;
  // Values a store held that do not fit their field (record_fields.h, PutFieldValue): the
  // field's name and the value as the store held it, as text. The field itself is left absent
  // or empty; the listings show this text in its place. Empty for every record a program made.
  std::vector<std::pair<std::string, std::string>> out_of_range;

  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// Who made the run: the parts of a record that no run report holds. The programs fill it from
// their platform (host and user names) and their own name and version.
struct HistoryOrigin {
  std::string host;
  std::string user;
  std::string program;
  std::string program_version;
  bool station = false;
};

// What the run was given: the control file (its title is recorded without the caption the
// dialog shows it with), the image's hash when the run read the whole image, and the step
// total it aimed at.
struct HistoryRunInput {
  const UpdateDescriptor* control = nullptr;  // null when the control file was not read
  std::u16string_view title_suffix;           // the caption control->title was read with
  std::optional<std::string> image_sha256;
  std::int32_t step_total = 0;
  std::string usb_serial;
};

// The record of one finished run. `time_utc` is the caller's (the clock is not the engine's to
// read); the outcome's name, the code (only when the update ran), the warnings and the counts
// come from the report.
HistoryRecord MakeHistoryRecord(const RunReport& report, const HistoryRunInput& input,
                                const HistoryOrigin& origin, std::string time_utc);

// Milliseconds since 1970-01-01 UTC as the records write it ("2026-12-17T19:58:01.123Z").
std::string HistoryTimeText(std::int64_t unix_ms);

}  // namespace vlx
