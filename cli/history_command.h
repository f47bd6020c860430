// The update history on the command line, in one place: the record every run appends
// (--history-db FILE, the default file, or none with --no-history), the listing (--history)
// and one record's report (--report ID --html FILE | --pdf FILE).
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

// True when the options ask for the history (--history, --report) rather than a run.
bool IsHistoryCommand(const CliOptions& options);

// Lists the history or writes a record's report. Exit status: kSuccess, or kUsage when the
// history cannot be read, holds no such record, the date is not one, or the file cannot be
// written (each said on standard error, with what to do).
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
