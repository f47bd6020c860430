// The command line of vlx880gw-update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlx {
class ResourceModule;
}

namespace vlx::cli {

struct CliOptions {
  std::optional<std::string> dir;    // --dir: where UpDateMng.txt and the image lie
  std::vector<std::string> ports;    // every --port, in order: the devices to try instead of
                                     // a search (several: a batch of units)
  bool all = false;                  // --all: every unit the USB search finds, at once
  std::optional<std::string> trace;  // --trace: file that receives every frame
  bool json = false;                 // --json: one JSON object instead of the text lines
  bool check = false;                // --check: check the files and print the plan only
  bool list = false;                 // --list: the units found, test-opened, nothing sent
  bool identify = false;             // --identify: as --list, and each unit's serial number

  // The update history (history_command.h).
  std::optional<std::string> history_db;  // --history-db: the history file instead of the default
  bool no_history = false;                // --no-history: runs append no record
  bool history = false;                   // --history: list the records, run nothing
  bool history_send = false;              // --history-send: send the waiting records now, run nothing
  std::optional<std::string> history_url; // --history-url: the factory database (else the settings file's)
  std::optional<std::uint32_t> serial;    // --serial: only this unit's records
  std::optional<std::string> since;       // --since: only records at or after this UTC date
  bool csv = false;                       // --csv: the listing as CSV
  std::optional<std::int64_t> report;     // --report: one record's page, written with...
  std::optional<std::string> html;        // --html FILE
  std::optional<std::string> pdf;         // --pdf FILE
};

// True when the options ask for several units at once (--all, or --port more than once); a
// check (--check) touches no port and is never a batch. (Two spellings of one device make
// one unit: the batch then has one unit.)
bool IsBatch(const CliOptions& options);

// A mistake on the command line, in the string table's words: string `id` with its
// placeholders filled by `values` (as given on the command line), after "SUBJECT: " when a
// subject (an option) is named. `id` 0: the parser's own words, in `values`' only entry.
struct UsageError {
  std::uint32_t id = 0;
  std::vector<std::string> values;
  std::string subject;
};

struct ParsedCommandLine {
  // False when the process should end at once with `exit_status` (--help, --version, or a
  // usage error), after writing `out` to standard output and `err` to standard error.
  bool run = false;
  int exit_status = 0;
  CliOptions options;
  std::string out;
  std::string err;
  // A usage error: `err` says it in the built-in texts; the program says it in the user's
  // language instead (UsageErrorText).
  std::optional<UsageError> error;
};

// The lines that say `error` on standard error in the language of `texts`: "vlx880gw-update:
// [SUBJECT: ]TEXT" and the line that points at --help. Whatever came from the command line
// passes the filter of text from outside.
std::string UsageErrorText(const ResourceModule& texts, const UsageError& error);

// Parses argv (argv[0] is the program). Prints nothing itself.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace vlx::cli
