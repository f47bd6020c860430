#include "cli/batch_command.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "resources/app_messages.h"
#include "resources/recording_message_sink.h"
#include "cli/batch_progress.h"
#include "cli/command_session.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/history_command.h"
#include "cli/json_lines.h"
#include "cli/json_report.h"
#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
#include "cli/run_explanation.h"
#include "cli/traceability.h"
#include "history/record_fields.h"
#include "update/batch_run.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/unit_verdict.h"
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

std::string StepText(const UnitProgress& progress, const UnitReport* report) {
  if (report != nullptr) {
    switch (VerdictOf(report->run.outcome)) {
      case UnitVerdict::kSucceeded: return "succeeded";
      case UnitVerdict::kSkipped: return "skipped";
      case UnitVerdict::kNone:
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
      : session_(options, env),
        recorder_(session_),
        options_(options),
        env_(env),
        progress_(env.progress_mode, env.terminal_rows, env.terminal_columns) {}

  int Run() { return session_.Finish(RunAndReport()); }

 private:
  int RunAndReport() {
    started_ms_ = env_.clock.Milliseconds();
    AppMessages& messages = session_.messages();
    if (!session_.ReadControlFile(descriptor_)) return EndEarly("bad_control_file", ExitStatus::kBadControlFile);
    session_.console().PrintLine(FormatWindowTitle(descriptor_.title, descriptor_.version, descriptor_.region));
    if (CheckBlockRange(descriptor_) != BlockRangeProblem::kOk) {
      messages.MessageBox(messages.LoadResString(kStrBadControlFile), MB_OK);
      session_.SayAboutFile(kControlFileName, kStrBlockRangeOutside,
                            std::to_string(descriptor_.first_block) + " - " + std::to_string(descriptor_.end_block));
      return EndEarly(OutcomeName(RunOutcome::kBadBlockRange), ExitStatus::kBadBlockRange);
    }
    // The image is read and checked once, before any unit is touched: a batch that cannot
    // send it leaves every unit as it was.
    BatchImage image;
    ImageFileRead image_read;
    if (!LoadBatchImage(session_.files(), session_.folder(), messages, descriptor_, image, &image_read)) {
      if (image_read.status == FileReadStatus::kOk) {
        session_.SayAboutFile(kFirmwareFileName, kStrImageTooShort, std::to_string(image_read.file_size) + " bytes");
      } else {
        session_.SayFileProblem(kFirmwareFileName, image_read, kMaxImageFileSize);
      }
      return EndEarly(OutcomeName(RunOutcome::kImageNotLoaded), ExitStatus::kImageNotLoaded);
    }

    PortLibrary& ports = env_.ports();
    // Every candidate is a unit: one that did not open is reported as a unit that failed.
    FindResult found = session_.FindCandidates(ports);
    if (found.tried.empty()) {
      if (found.search_fault && !options_.json) session_.Say(PortFaultMessage(*found.search_fault, messages));
      messages.MessageBox(messages.LoadResString(kStrNoUnit), MB_ICONINFORMATION);
      return EndEarly(OutcomeName(RunOutcome::kNoUnit), ExitStatus::kNoUnit);
    }

    for (std::size_t i = 0; i < found.tried.size(); ++i) {
      unit_messages_.push_back(std::make_unique<UnitMessages>(session_.resources()));
    }
    BatchRun run(ports, env_.clock, session_.files(), descriptor_, image, std::move(found.tried),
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
      line.device = Console::TerminalText(run.port(i).device);
      line.serial_number = progress.serial_number;
      line.region = Console::TerminalText(progress.region);
      line.step = StepText(progress, report);
      line.percent = report != nullptr && report->run.outcome == RunOutcome::kSucceeded
                         ? 100
                         : ProgressPosition(progress.steps, progress.step_total);
      if (report != nullptr) {
        line.state = VerdictOf(report->run.outcome) == UnitVerdict::kFailed ? UnitLine::State::kFailed
                                                                            : UnitLine::State::kSettled;
      }
      lines.push_back(std::move(line));
    }
    env_.err << progress_.Update(lines);
    env_.err.flush();
  }

  // The unit's own words for how it ended: the texts a single run shows for it.
  std::u16string UnitMessage(const UnitReport& report) {
    const AppMessages& messages = session_.messages();
    if (report.run.outcome == RunOutcome::kUpdateFailed) {
      return FormatFailureReport(messages.LoadResString(kStrFailureFormat), report.run.sequence_result);
    }
    const std::uint32_t id = OutcomeMessageId(report.run.outcome);
    return id != 0 ? messages.LoadResString(id) : std::u16string();
  }

  ExplanationSources Explanations() { return {session_.messages(), env_.port_holders}; }

  void ReportUnit(const BatchRun& run, std::size_t index) {
    const UnitReport& report = run.Report(index);
    const std::u16string message = UnitMessage(report);
    switch (VerdictOf(report.run.outcome)) {
      case UnitVerdict::kSucceeded: ++succeeded_; break;
      case UnitVerdict::kNone:
      case UnitVerdict::kFailed: ++failed_; break;
      case UnitVerdict::kSkipped: ++skipped_; break;
    }
    env_.err << progress_.Clear();
    env_.err.flush();
    recorder_.Record(report.run, descriptor_, StepTotal(descriptor_));
    const std::string device = Console::TerminalText(report.run.unit_port.device);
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
      // The fields of the single run's report, with the same meaning and types.
      nlohmann::json object = UnitJson(input, index);
      AddRunExplanation(object, report.run, Explanations());
      AddTraceability(object, report.serial_number, &descriptor_, session_.messages().LoadResString(kStrCaption),
                      session_.ImageSha256());
      env_.out << JsonLine(object) << '\n';
      env_.out.flush();
    } else {
      std::string head = device;
      if (report.serial_number) {
        head += " (serial " + SerialNumberText(*report.serial_number) + ", " +
                Console::TerminalText(report.run.unit_region) + ")";
      }
      const std::uint32_t verdict = VerdictOf(report.run.outcome) == UnitVerdict::kSucceeded ? kStrBatchSucceeded
                                    : VerdictOf(report.run.outcome) == UnitVerdict::kSkipped ? kStrBatchSkipped
                                                                                               : kStrBatchFailed;
      session_.console().PrintLine(native::Utf8ToUtf16(head + ": " + session_.Text(verdict) + ": ") + message);
      // What went wrong on the unit's port and what its code means, as a single run says it.
      WriteRunExplanation(env_.err, report.run, Explanations(), report.run.unit_port.device);
    }
    session_.SayWarnings(report.run.findings, report.run.outcome == RunOutcome::kSucceeded, device);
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
      session_.console().PrintLine(native::Utf8ToUtf16(
          session_.Text(kStrBatchSummary, {std::to_string(units), std::to_string(succeeded_), std::to_string(failed_),
                                           std::to_string(skipped_)})));
    }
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
      const std::vector<ShownBox> boxes = session_.console().Boxes();
      if (!boxes.empty()) summary.message = boxes.back().text;
      env_.out << JsonLine(SummaryJson(summary)) << '\n';
    }
    return ToInt(status);
  }

  CommandSession session_;
  RunRecorder recorder_;
  const CliOptions& options_;
  CommandEnvironment& env_;
  BatchProgress progress_;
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
