#include "cli/batch_command.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/app_messages.h"
#include "app/recording_message_sink.h"
#include "app/resource_reader.h"
#include "cli/batch_progress.h"
#include "cli/console.h"
#include "cli/console_message_sink.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/json_report.h"
#include "cli/port_fault_text.h"
#include "cli/native_platform.h"
#include "update/batch_run.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/update_controller.h"

namespace vlx::cli {
namespace {

// How often the progress lines are looked at and redrawn.
constexpr std::int32_t kPollMs = 100;

// One unit's message routine: what its run shows is kept for its report, not printed, since
// several units' boxes would otherwise interleave.
struct UnitMessages {
  explicit UnitMessages(const ResourceModule& module) : messages(module, sink) {}
  RecordingMessageSink sink;
  AppMessages messages;
};

enum class UnitVerdict { kSucceeded, kFailed, kSkipped };

UnitVerdict VerdictOf(RunOutcome outcome) {
  if (outcome == RunOutcome::kSucceeded) return UnitVerdict::kSucceeded;
  if (outcome == RunOutcome::kWrongRegion) return UnitVerdict::kSkipped;
  return UnitVerdict::kFailed;
}

std::string StepText(const UnitProgress& progress, const UnitReport* report) {
  if (report != nullptr) {
    switch (VerdictOf(report->run.outcome)) {
      case UnitVerdict::kSucceeded: return "succeeded";
      case UnitVerdict::kSkipped: return "skipped";
      case UnitVerdict::kFailed: return "failed";
    }
  }
  switch (progress.phase) {
    case UnitPhase::kWaiting: return "waiting";
    case UnitPhase::kIdentifying: return "identifying";
    case UnitPhase::kUpdating: return "updating";
    case UnitPhase::kDone: break;
  }
  return "done";
}

class BatchCommand {
 public:
  BatchCommand(const CliOptions& options, CommandEnvironment& env)
      : options_(options),
        env_(env),
        resources_(ChooseResourceModule(env.files, env.user_language)),
        console_(env.out, env.err, env.progress_mode, !options.json),
        sink_(console_),
        messages_(*resources_.module, sink_),
        progress_(env.progress_mode),
        folder_(options.dir ? native::Utf8ToUtf16(*options.dir) : env.files.GetProgramFolder()) {}

  int Run() {
    const int status = RunAndReport();
    env_.out.flush();
    if (env_.out.fail()) {
      env_.err << "vlx880gw-update: the report could not be written to standard output\n";
      env_.err.flush();
      return ToInt(ExitStatus::kUsage);
    }
    env_.err.flush();
    return status;
  }

 private:
  int RunAndReport() {
    started_ms_ = env_.clock.Milliseconds();
    for (const OversizedLibrary& library : resources_.oversized) {
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(library.path) << ": " << library.file_size
               << " bytes is too large for a resource library (at most " << kMaxResourceLibrarySize
               << "); the built-in texts are used\n";
    }
    const std::int32_t read = ReadUpdateControlFile(env_.files, folder_, messages_, descriptor_);
    if (read == kControlFilePathTooLong) {
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(ProgramFilePath(folder_, kControlFileName))
               << ": path too long\n";
    }
    if (read < 0) {
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
      return EndEarly("bad_control_file", ExitStatus::kBadControlFile);
    }
    console_.PrintLine(FormatWindowTitle(descriptor_.title, descriptor_.version, descriptor_.region));
    if (CheckBlockRange(descriptor_) != BlockRangeProblem::kOk) {
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_OK);
      return EndEarly(OutcomeName(RunOutcome::kBadBlockRange), ExitStatus::kBadBlockRange);
    }
    // The image is read and checked once, before any unit is touched: a batch that cannot
    // send it leaves every unit as it was.
    BatchImage image;
    if (!LoadBatchImage(env_.files, folder_, messages_, descriptor_, image)) {
      return EndEarly(OutcomeName(RunOutcome::kImageNotLoaded), ExitStatus::kImageNotLoaded);
    }

    PortLibrary& ports = env_.ports();
    BatchCandidates found = FindBatchUnits(ports, options_.all ? std::span<const std::string>() : options_.ports);
    if (found.units.empty()) {
      if (found.search_fault && !options_.json) {
        env_.err << "vlx880gw-update: " << PortFaultText(*found.search_fault) << '\n';
      }
      messages_.MessageBox(messages_.LoadResString(kStrNoUnit), MB_ICONINFORMATION);
      return EndEarly(OutcomeName(RunOutcome::kNoUnit), ExitStatus::kNoUnit);
    }

    for (std::size_t i = 0; i < found.units.size(); ++i) {
      unit_messages_.push_back(std::make_unique<UnitMessages>(*resources_.module));
    }
    BatchRun run(ports, env_.clock, env_.files, descriptor_, image, std::move(found.units),
                 [this](std::size_t i) -> OperatorMessages& { return unit_messages_.at(i)->messages; });
    run.Start();
    std::vector<bool> reported(run.size(), false);
    // Every unit runs to its end, whatever signal arrives meanwhile: a unit cut off in
    // flash-write mode would be left without firmware. The loop only watches and reports.
    for (;;) {
      for (std::size_t i = 0; i < run.size(); ++i) {
        if (reported[i] || !run.Finished(i)) continue;
        ReportUnit(run, i);
        reported[i] = true;
      }
      DrawProgress(run, reported);
      if (run.AllFinished() && std::find(reported.begin(), reported.end(), false) == reported.end()) break;
      env_.clock.PauseMs(kPollMs);
    }
    run.Join();
    env_.err << progress_.Finish();
    return Summarise(run.size());
  }

  void DrawProgress(const BatchRun& run, const std::vector<bool>& reported) {
    if (options_.json && env_.progress_mode != ProgressRenderer::Mode::kTerminal) return;
    std::vector<UnitLine> lines;
    for (std::size_t i = 0; i < run.size(); ++i) {
      const UnitProgress progress = run.Progress(i);
      const UnitReport* report = reported[i] ? &run.Report(i) : nullptr;
      UnitLine line;
      line.device = run.port(i).device;
      line.serial_number = progress.serial_number;
      line.region = native::Utf16ToUtf8(progress.region);
      line.step = StepText(progress, report);
      line.percent = report != nullptr && report->run.outcome == RunOutcome::kSucceeded
                         ? 100
                         : ProgressPosition(progress.steps, progress.step_total);
      lines.push_back(std::move(line));
    }
    env_.err << progress_.Update(lines);
    env_.err.flush();
  }

  // The unit's own words for how it ended: the texts a single run shows for it.
  std::u16string UnitMessage(const UnitReport& report) const {
    switch (report.run.outcome) {
      case RunOutcome::kSucceeded: return messages_.LoadResString(kStrSuccess);
      case RunOutcome::kUpdateFailed:
        return FormatFailureReport(messages_.LoadResString(kStrFailureFormat), report.run.sequence_result);
      case RunOutcome::kWrongRegion: return messages_.LoadResString(kStrWrongRegion);
      case RunOutcome::kNoSerialNumber: return messages_.LoadResString(kStrNoSerialNumber);
      case RunOutcome::kOpenFailed: return messages_.LoadResString(kStrOpenError);
      default: return {};
    }
  }

  void ReportUnit(const BatchRun& run, std::size_t index) {
    const UnitReport& report = run.Report(index);
    const std::u16string message = UnitMessage(report);
    switch (VerdictOf(report.run.outcome)) {
      case UnitVerdict::kSucceeded: ++succeeded_; break;
      case UnitVerdict::kFailed: ++failed_; break;
      case UnitVerdict::kSkipped: ++skipped_; break;
    }
    env_.err << progress_.Clear();
    env_.err.flush();
    const std::string device = report.run.unit_port.device;
    if (options_.json) {
      JsonReportInput input;
      input.outcome = OutcomeName(report.run.outcome);
      input.exit_status = ToInt(ExitStatusFor(report.run.outcome));
      input.run = &report.run;
      input.expected_region = descriptor_.region;
      input.step_total = StepTotal(descriptor_);
      input.message = message;
      for (const RecordedMessageBox& box : unit_messages_.at(index)->sink.Boxes()) {
        input.boxes.push_back({box.type, box.caption, box.text});
      }
      env_.out << JsonLine(UnitJson(input, index, report.serial_number)) << '\n';
      env_.out.flush();
    } else {
      std::string head = device;
      if (report.serial_number) {
        head += " (serial " + SerialText(*report.serial_number) + ", " + native::Utf16ToUtf8(report.run.unit_region) + ")";
      }
      const char* verdict = VerdictOf(report.run.outcome) == UnitVerdict::kSucceeded ? "succeeded"
                            : VerdictOf(report.run.outcome) == UnitVerdict::kSkipped ? "skipped"
                                                                                       : "failed";
      console_.PrintLine(native::Utf8ToUtf16(head + ": " + verdict + ": ") + message);
      if (report.run.port_fault) env_.err << "vlx880gw-update: " << PortFaultText(*report.run.port_fault) << '\n';
    }
    for (const RunFinding& finding : report.run.findings) {
      env_.err << "vlx880gw-update: " << device << ": warning: " << FindingText(finding) << '\n';
    }
    if (report.run.outcome == RunOutcome::kSucceeded && !report.run.findings.empty()) {
      env_.err << "vlx880gw-update: " << device << ": warning: " << kMayRunOldFirmware << '\n';
    }
    env_.err.flush();
  }

  int Summarise(std::size_t units) {
    const ExitStatus status = succeeded_ == units ? ExitStatus::kSuccess : ExitStatus::kSomeFailed;
    if (options_.json) {
      BatchSummary summary;
      summary.outcome = status == ExitStatus::kSuccess ? "all_succeeded" : "some_failed";
      summary.exit_status = ToInt(status);
      summary.units = units;
      summary.succeeded = succeeded_;
      summary.failed = failed_;
      summary.skipped = skipped_;
      summary.duration_ms = env_.clock.Milliseconds() - started_ms_;
      summary.expected_region = descriptor_.region;
      env_.out << JsonLine(SummaryJson(summary)) << '\n';
    } else {
      console_.PrintLine(native::Utf8ToUtf16(std::to_string(units) + " units: " + std::to_string(succeeded_) +
                                            " succeeded, " + std::to_string(failed_) + " failed, " +
                                            std::to_string(skipped_) + " skipped"));
    }
    env_.out.flush();
    return ToInt(status);
  }

  // The batch ended before any unit was tried: the single run's status and, with --json, the
  // summary object alone.
  int EndEarly(std::string_view outcome, ExitStatus status) {
    if (options_.json) {
      BatchSummary summary;
      summary.outcome = outcome;
      summary.exit_status = ToInt(status);
      summary.duration_ms = env_.clock.Milliseconds() - started_ms_;
      summary.expected_region = descriptor_.region;
      const std::vector<ShownBox> boxes = console_.Boxes();
      if (!boxes.empty()) summary.message = boxes.back().text;
      env_.out << JsonLine(SummaryJson(summary)) << '\n';
    }
    return ToInt(status);
  }

  const CliOptions& options_;
  CommandEnvironment& env_;
  ResourceChoice resources_;
  Console console_;
  ConsoleMessageSink sink_;
  AppMessages messages_;
  BatchProgress progress_;
  std::u16string folder_;
  UpdateDescriptor descriptor_;
  std::vector<std::unique_ptr<UnitMessages>> unit_messages_;
  std::int64_t started_ms_ = 0;
  std::size_t succeeded_ = 0;
  std::size_t failed_ = 0;
  std::size_t skipped_ = 0;
};

}  // namespace

int RunBatchCommand(const CliOptions& options, CommandEnvironment& env) {
  BatchCommand command(options, env);
  return command.Run();
}

}  // namespace vlx::cli
