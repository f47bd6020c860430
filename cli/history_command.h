// The update history on the command line, in one place: the record every run appends
// (--history-db FILE, the default file, or none with --no-history), the listing (--history),
// one record's report (--report ID --html FILE | --pdf FILE), and the records that wait for
// the factory database, sent now (--history-send).
#pragma once

#include <cstdint>
#include <memory>

#include "cli/cli_options.h"
#include "cli/command_session.h"
#include "cli/command_environment.h"
#include "history/history_recorder.h"
#include "history/history_setup.h"
#include "update/update_controller.h"
#include "update/update_descriptor.h"

namespace vlx::cli {

// True when the options ask for the history (--history, --history-send, --report) rather than
// a run.
bool IsHistoryCommand(const CliOptions& options);

// Lists the history, writes a record's report, or sends what waits for the factory database.
// Exit status: kSuccess; kUsage when the history cannot be read, holds no such record, the date
// is not one, the file cannot be written or no factory database is configured; kRecordsWait
// when records still wait after --history-send (each said on standard error, with what to do).
int RunHistoryCommand(const CliOptions& options, CommandEnvironment& env);

// Appends one record per finished run (a single run, each unit of a batch) to the history
// the options choose, and on to the factory database. A record that cannot be kept, and every
// problem of the history's set-up and of sending, is said on standard error, naming the file
// or server and what to do; the run's exit status stays as it is. One thread at a time.
class RunRecorder {
 public:
  explicit RunRecorder(CommandSession& session);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  void Record(const RunReport& report, const UpdateDescriptor& control, std::int32_t step_total);

 private:
  void SayProblems();

  CommandSession& session_;
  HistorySetup setup_;
};

}  // namespace vlx::cli
