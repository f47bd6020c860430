#include "cli/update_command.h"

#include <memory>
#include <utility>

#include "cli/batch_command.h"
#include "cli/block_plan.h"
#include "cli/cli_host.h"
#include "cli/command_session.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/history_command.h"
#include "cli/json_report.h"
#include "cli/list_command.h"
#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
#include "cli/report_stream.h"
#include "cli/run_explanation.h"
#include "cli/trace_port.h"
#include "cli/traceability.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/sequence_rules.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/unit_discovery.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace vlx::cli {
namespace {

constexpr std::string_view kBadControlFileOutcome = "bad_control_file";

// The last text the operator saw: the status line when a run set one, else the last box.
std::u16string LastMessage(const Console& console) {
  const std::u16string status = console.Status();
  if (!status.empty()) return status;
  const std::vector<ShownBox> boxes = console.Boxes();
  return boxes.empty() ? std::u16string() : boxes.back().text;
}

class Command {
 public:
  Command(const CliOptions& options, CommandEnvironment& env)
      : session_(options, env),
        recorder_(session_),
        options_(options),
        env_(env),
        state_(std::make_unique<SharedUpdateState>()) {}

  int Run() {
    const int status = RunAndReport();
    // A trace that lost its end is no success either: the record it was meant to be is false.
    bool trace_lost = false;
    if (trace_.is_open() && !trace_.Close()) {
      session_.Say(Console::TerminalText(*options_.trace) + ": " + session_.Text(kStrTraceLost));
      trace_lost = true;
    }
    return session_.Finish(status, trace_lost);
  }

 private:
  int RunAndReport() {
    // A trace that was asked for and cannot be written is found out before anything happens.
    if (options_.trace && !options_.check && !trace_.Open(*options_.trace)) {
      session_.Say(Console::TerminalText(*options_.trace) + " (" + native::kSystemErrorName + " " +
                   std::to_string(trace_.error()) + ": " + native::SystemErrorText(trace_.error()) +
                   "): " + session_.Text(kStrTraceCannotOpen));
      return ToInt(ExitStatus::kUsage);
    }
    if (!session_.ReadControlFile(state_->descriptor)) {
      return Finish(kBadControlFileOutcome, ExitStatus::kBadControlFile, nullptr);
    }
    const UpdateDescriptor& d = state_->descriptor;
    state_->step_total = StepTotal(d);
    session_.console().PrintLine(FormatWindowTitle(d.title, d.version, d.region));

    control_read_ = true;
    if (options_.check) return Check();

    PortLibrary& ports = env_.ports();
    std::ostream trace_stream(&trace_);
    std::unique_ptr<TracingPortLibrary> tracing;
    if (trace_.is_open()) tracing = std::make_unique<TracingPortLibrary>(ports, trace_stream, env_.clock);
    PortLibrary& used = tracing ? static_cast<PortLibrary&>(*tracing) : ports;

    // The image is read through the session's files, which keep the hash of what was read.
    UpdateServices services{used, env_.clock, session_.messages(), session_.files(), session_.NamedDevices()};
    CliHost host(session_.console(), env_.clock);
    UpdateController controller(host, services, *state_, session_.folder());
    host.SetTimerHandler([&controller](std::uint32_t id) { controller.OnTimer(id); });
    host.SetStoppedAt([this]() -> std::optional<int> {
      if (state_->update_status.load(std::memory_order_acquire) >= 0) return std::nullopt;
      return ProgressPosition(state_->step_counter.load(std::memory_order_relaxed), state_->step_total);
    });
    controller.StartUpdate();
    session_.console().EndProgress();
    trace_stream.flush();

    const RunReport& report = controller.LastReport();
    recorder_.Record(report, state_->descriptor, state_->step_total);
    WriteWarnings(report.findings, report.outcome == RunOutcome::kSucceeded);
    if (!options_.json) WriteRunExplanation(env_.err, report, Explanations());
    ReportFileCauses(report.outcome);
    return Finish(OutcomeName(report.outcome), ExitStatusFor(report.outcome), &report);
  }

  ExplanationSources Explanations() { return {session_.messages(), env_.port_holders}; }

  // Each finding of a run, and the closing warning when the run reported success anyway, on
  // standard error: the report on standard output stays as the system gives it.
  void WriteWarnings(const std::vector<RunFinding>& findings, bool succeeded) {
    session_.SayWarnings(findings, succeeded);
  }

  // The files behind an outcome that the operator's message does not name.
  void ReportFileCauses(RunOutcome outcome) {
    if (outcome == RunOutcome::kBadBlockRange) {
      session_.SayAboutFile(kControlFileName, kStrBlockRangeOutside,
                            std::to_string(state_->descriptor.first_block) + " - " +
                                std::to_string(state_->descriptor.end_block));
    }
    if (outcome == RunOutcome::kImageNotLoaded && state_->image_read.status == FileReadStatus::kInUse) {
      session_.SayFileProblem(kFirmwareFileName, state_->image_read, kMaxImageFileSize);
    } else if (outcome == RunOutcome::kImageNotLoaded) {
      session_.SayAboutFile(kFirmwareFileName, kStrImageNotUsable);
    }
  }

  int Check() {
    AppMessages& messages = session_.messages();
    if (CheckBlockRange(state_->descriptor) != BlockRangeProblem::kOk) {
      messages.MessageBox(messages.LoadResString(kStrBadControlFile), MB_OK);
      ReportFileCauses(RunOutcome::kBadBlockRange);
      return Finish(OutcomeName(RunOutcome::kBadBlockRange), ExitStatus::kBadBlockRange, nullptr);
    }
    if (!IsUnitRegion(state_->descriptor.region)) {
      // No unit would ever match: every run of these files ends with the wrong-region message.
      session_.SayAboutFile(kControlFileName, kStrNoSuchRegion,
                            "\"" + Console::TerminalText(state_->descriptor.region) + "\"");
      return Finish(kNoSuchRegionOutcome, ExitStatus::kNoSuchRegion, nullptr);
    }
    ImageFileRead image_read;
    if (!LoadFirmwareImage(session_.files(), session_.folder(), messages, *state_, &image_read)) {
      // Read whole and still refused: it is too short for what the control file asks.
      if (image_read.status == FileReadStatus::kOk) {
        session_.SayAboutFile(kFirmwareFileName, kStrImageTooShort, std::to_string(image_read.file_size) + " bytes");
        return Finish(kImageTooShortOutcome, ExitStatus::kImageTooShort, nullptr);
      }
      session_.SayFileProblem(kFirmwareFileName, image_read, kMaxImageFileSize);
      return Finish(OutcomeName(RunOutcome::kImageNotLoaded), ExitStatus::kImageNotLoaded, nullptr);
    }
    const std::uint64_t image_size = image_read.file_size;
    FreeFirmwareImage(*state_);
    const BlockPlan plan = MakeBlockPlan(state_->descriptor, state_->block_sums);
    std::vector<RunFinding> findings;
    if (RangeIsEmpty(state_->descriptor.first_block, state_->descriptor.end_block)) {
      findings.push_back({FindingKind::kEmptyRange, {}, -1, 0});
    }
    WriteWarnings(findings, false);
    if (options_.json) {
      const std::optional<std::string>& sha256 = session_.ImageSha256();
      nlohmann::json report = {{"outcome", "checked"},
                               {"exit_status", ToInt(ExitStatus::kSuccess)},
                               {"expected_region", native::Utf16ToUtf8(state_->descriptor.region)},
                               {"image_size", image_size},
                               {"image_sha256", sha256 ? nlohmann::json(*sha256) : nlohmann::json()},
                               {"plan", BlockPlanJson(plan)},
                               {"warnings", WarningsJson(findings, false)}};
      env_.out << JsonLine(report) << '\n';
    } else {
      env_.out << "Image: " << image_size << " bytes, " << image_size / kBlockSize
               << " blocks of 1024 (sums of blocks 0 to 31 taken)\n"
               << BlockPlanText(plan);
    }
    return ToInt(ExitStatus::kSuccess);
  }

  int Finish(std::string_view outcome, ExitStatus status, const RunReport* report) {
    if (options_.json) {
      JsonReportInput input;
      input.outcome = outcome;
      input.exit_status = ToInt(status);
      input.run = report;
      input.expected_region = state_->descriptor.region;
      input.step_total = state_->step_total;
      input.message = LastMessage(session_.console());
      input.boxes = session_.console().Boxes();
      nlohmann::json json = MakeJsonReport(input);
      if (report != nullptr) AddRunExplanation(json, *report, Explanations());
      AddTraceability(json, report != nullptr ? report->unit_serial_number : std::nullopt,
                      control_read_ ? &state_->descriptor : nullptr,
                      session_.messages().LoadResString(kStrCaption), session_.ImageSha256());
      env_.out << JsonLine(json) << '\n';
    }
    return ToInt(status);
  }

  CommandSession session_;
  RunRecorder recorder_;
  const CliOptions& options_;
  CommandEnvironment& env_;
  std::unique_ptr<SharedUpdateState> state_;
  ReportStreamBuffer trace_;
  bool control_read_ = false;
};

}  // namespace

int RunCommand(const CliOptions& given, CommandEnvironment& env) {
  // Two spellings of one device are one unit: named twice, it is a single run, not a batch.
  CliOptions options = given;
  options.ports = DistinctDevices(given.ports, env.device_identity);
  if (IsHistoryCommand(options)) return RunHistoryCommand(options, env);
  if (options.list || options.identify) return RunListCommand(options, env);
  if (IsBatch(options)) return RunBatchCommand(options, env);
  Command command(options, env);
  return command.Run();
}

}  // namespace vlx::cli
