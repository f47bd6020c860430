#include "cli/update_command.h"

#include <fstream>
#include <memory>
#include <utility>

#include "app/app_messages.h"
#include "app/resource_reader.h"
#include "cli/batch_command.h"
#include "cli/block_plan.h"
#include "cli/cli_host.h"
#include "cli/console.h"
#include "cli/console_message_sink.h"
#include "cli/exit_status.h"
#include "cli/json_report.h"
#include "cli/list_command.h"
#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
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

// Why a file of the program could not be used, for standard error, with the path that was
// used: the operator's message does not name the file, and "missing" is not what to look for
// when the file is there but too long or unreadable.
std::string FileProblem(std::u16string_view folder, std::u16string_view name, const FileReadOutcome& read,
                        std::uint64_t size_limit) {
  const FileReadStatus status = read.status;
  const std::uint64_t file_size = read.file_size;
  const std::string held_by =
      read.held_by.empty() ? std::string() : " (" + Console::TerminalText(read.held_by) + ")";
  const std::string path = native::Utf16ToUtf8(ProgramFilePath(folder, name));
  switch (status) {
    case FileReadStatus::kPathTooLong: return "vlx880gw-update: " + path + ": path too long\n";
    case FileReadStatus::kTooLarge:
      return "vlx880gw-update: " + path + ": " + std::to_string(file_size) + " bytes is too large (at most " +
             std::to_string(size_limit) + ")\n";
    case FileReadStatus::kCannotOpen:
      return "vlx880gw-update: " + path + ": cannot be opened (missing, no permission, or in use); use --dir " +
             "to name the folder that holds it\n";
    case FileReadStatus::kReadError: return "vlx880gw-update: " + path + ": reading failed part-way\n";
    case FileReadStatus::kInUse: return "vlx880gw-update: " + path + ": in use by another program" + held_by + "\n";
    case FileReadStatus::kOk:
      if (name == kFirmwareFileName && size_limit != 0) {
        return "vlx880gw-update: " + path + ": " + std::to_string(file_size) +
               " bytes is too short for the 32 block sums and the control file's range\n";
      }
      break;
  }
  return {};
}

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
      : options_(options),
        env_(env),
        resources_(ChooseResourceModule(env.files, env.user_language)),
        console_(env.out, env.err, env.progress_mode, !options.json),
        sink_(console_),
        messages_(*resources_.module, sink_),
        state_(std::make_unique<SharedUpdateState>()),
        folder_(options.dir ? native::Utf8ToUtf16(*options.dir) : env.files.GetProgramFolder()) {}

  // Output that could not be written is no success: the exit status says that the report or
  // the trace was lost, and standard error what. A run that started has finished by then.
  int Run() {
    const int status = RunAndReport();
    bool lost = false;
    if (trace_.is_open()) {
      trace_.close();  // the last buffered bytes are written here
      if (trace_.fail()) {
        env_.err << "vlx880gw-update: the trace file " << *options_.trace
                 << " could not be written completely (disk full?)\n";
        lost = true;
      }
    }
    env_.out.flush();
    if (env_.out.fail()) {
      env_.err << "vlx880gw-update: the report could not be written to standard output\n";
      lost = true;
    }
    env_.err.flush();
    return lost ? ToInt(ExitStatus::kUsage) : status;
  }

 private:
  int RunAndReport() {
    // A library too large to be one is named, as nothing else would show why its texts are
    // not used.
    for (const OversizedLibrary& library : resources_.oversized) {
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(library.path) << ": " << library.file_size
               << " bytes is too large for a resource library (at most " << kMaxResourceLibrarySize
               << "); the built-in texts are used\n";
    }
    // A trace that was asked for and cannot be written is found out before anything happens.
    std::ofstream& trace = trace_;
    if (options_.trace && !options_.check) {
      trace.open(*options_.trace, std::ios::out | std::ios::trunc | std::ios::binary);
      if (!trace) {
        trace.clear();  // reported here, not again at the end
        env_.err << "vlx880gw-update: cannot write the trace file " << *options_.trace << '\n';
        return ToInt(ExitStatus::kUsage);
      }
    }

    FileReadOutcome control_read;
    const std::int32_t read =
        ReadUpdateControlFile(env_.files, folder_, messages_, state_->descriptor, &control_read);
    if (read < 0) env_.err << FileProblem(folder_, kControlFileName, control_read, kMaxControlFileSize);
    if (read < 0) {
      // As the desktop program does before it ends: the message, with the information icon.
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
      return Finish(kBadControlFileOutcome, ExitStatus::kBadControlFile, nullptr);
    }
    const UpdateDescriptor& d = state_->descriptor;
    state_->step_total = StepTotal(d);
    console_.PrintLine(FormatWindowTitle(d.title, d.version, d.region));

    control_read_ = true;
    if (options_.check) return Check();
    image_sha256_ = ImageFileSha256(env_.files, folder_);  // the file as the run starts to use it

    PortLibrary& ports = env_.ports();
    std::unique_ptr<TracingPortLibrary> tracing;
    if (trace.is_open()) tracing = std::make_unique<TracingPortLibrary>(ports, trace, env_.clock);
    PortLibrary& used = tracing ? static_cast<PortLibrary&>(*tracing) : ports;

    UpdateServices services{used, env_.clock, messages_, env_.files};
    if (options_.port) services.named_ports.push_back(*options_.port);
    CliHost host(console_, env_.clock);
    UpdateController controller(host, services, *state_, folder_);
    host.SetTimerHandler([&controller](std::uint32_t id) { controller.OnTimer(id); });
    host.SetStoppedAt([this]() -> std::optional<int> {
      if (state_->update_status.load(std::memory_order_acquire) >= 0) return std::nullopt;
      return ProgressPosition(state_->step_counter.load(std::memory_order_relaxed), state_->step_total);
    });
    controller.StartUpdate();
    console_.EndProgress();

    const RunReport& report = controller.LastReport();
    WriteWarnings(report.findings, report.outcome == RunOutcome::kSucceeded);
    if (!options_.json) ReportPortCauses(report);
    ReportFileCauses(report.outcome);
    return Finish(OutcomeName(report.outcome), ExitStatusFor(report.outcome), &report);
  }

  // Each finding of a run, and the closing warning when the run reported success anyway, on
  // standard error: the report on standard output stays as the system gives it.
  void WriteWarnings(const std::vector<RunFinding>& findings, bool succeeded) {
    for (const RunFinding& finding : findings) {
      env_.err << "vlx880gw-update: warning: " << FindingText(finding) << '\n';
    }
    if (succeeded && !findings.empty()) env_.err << "vlx880gw-update: warning: " << kMayRunOldFirmware << '\n';
    env_.err.flush();
  }

  // The system's reasons behind the outcome go to standard error, after the program's own
  // texts: which candidate could not be opened, why and what to do, what failed on the
  // unit's port, and what a failed run's code means.
  void ReportPortCauses(const RunReport& report) {
    WriteRunExplanation(env_.err, report, {messages_, env_.port_holders});
  }

  // The files behind an outcome that the operator's message does not name.
  void ReportFileCauses(RunOutcome outcome) {
    if (outcome == RunOutcome::kBadBlockRange) {
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(ProgramFilePath(folder_, kControlFileName))
               << ": block range " << state_->descriptor.first_block << " to " << state_->descriptor.end_block
               << " lies outside blocks 0 to 32\n";
    }
    if (outcome == RunOutcome::kImageNotLoaded && state_->image_read.status == FileReadStatus::kInUse) {
      env_.err << FileProblem(folder_, kFirmwareFileName, state_->image_read, kMaxImageFileSize);
    } else if (outcome == RunOutcome::kImageNotLoaded) {
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(ProgramFilePath(folder_, kFirmwareFileName))
               << ": missing, unreadable, or too short for the control file's range (--check says which)\n";
    }
    env_.err.flush();
  }

  int Check() {
    if (CheckBlockRange(state_->descriptor) != BlockRangeProblem::kOk) {
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_OK);
      ReportFileCauses(RunOutcome::kBadBlockRange);
      return Finish(OutcomeName(RunOutcome::kBadBlockRange), ExitStatus::kBadBlockRange, nullptr);
    }
    if (!IsUnitRegion(state_->descriptor.region)) {
      // No unit would ever match: every run of these files ends with the wrong-region message.
      env_.err << "vlx880gw-update: " << native::Utf16ToUtf8(ProgramFilePath(folder_, kControlFileName))
               << ": region \"" << Console::TerminalText(state_->descriptor.region)
               << "\" is none that a unit can have (US, EU or JP)\n";
      return Finish(kNoSuchRegionOutcome, ExitStatus::kNoSuchRegion, nullptr);
    }
    ImageFileRead image_read;
    if (!LoadFirmwareImage(env_.files, folder_, messages_, *state_, &image_read)) {
      env_.err << FileProblem(folder_, kFirmwareFileName, image_read, kMaxImageFileSize);
      // Read whole and still refused: it is too short for what the control file asks.
      if (image_read.status == FileReadStatus::kOk) {
        return Finish(kImageTooShortOutcome, ExitStatus::kImageTooShort, nullptr);
      }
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
      nlohmann::json report = {{"outcome", "checked"},
                               {"exit_status", ToInt(ExitStatus::kSuccess)},
                               {"expected_region", native::Utf16ToUtf8(state_->descriptor.region)},
                               {"image_size", image_size},
                               {"image_sha256", ImageSha256Json()},
                               {"plan", BlockPlanJson(plan)},
                               {"warnings", WarningsJson(findings, false)}};
      env_.out << JsonLine(report) << '\n';
    } else {
      env_.out << "Image: " << image_size << " bytes, " << image_size / kBlockSize
               << " blocks of 1024 (sums of blocks 0 to 31 taken)\n"
               << BlockPlanText(plan);
    }
    env_.out.flush();
    return ToInt(ExitStatus::kSuccess);
  }

  // The image file's SHA-256 for --check's report; null when it cannot be read whole.
  nlohmann::json ImageSha256Json() {
    const std::optional<std::string> sha256 = ImageFileSha256(env_.files, folder_);
    return sha256 ? nlohmann::json(*sha256) : nlohmann::json();
  }

  int Finish(std::string_view outcome, ExitStatus status, const RunReport* report) {
    if (options_.json) {
      JsonReportInput input;
      input.outcome = outcome;
      input.exit_status = ToInt(status);
      input.run = report;
      input.expected_region = state_->descriptor.region;
      input.step_total = state_->step_total;
      input.message = LastMessage(console_);
      input.boxes = console_.Boxes();
      nlohmann::json json = MakeJsonReport(input);
      if (report != nullptr) AddRunExplanation(json, *report, {messages_, env_.port_holders});
      AddTraceability(json, report, control_read_ ? &state_->descriptor : nullptr,
                      messages_.LoadResString(kStrCaption), image_sha256_);
      env_.out << JsonLine(json) << '\n';
      env_.out.flush();
    }
    return ToInt(status);
  }

  const CliOptions& options_;
  CommandEnvironment& env_;
  // Chosen as the desktop program chooses (program_setup.h).
  ResourceChoice resources_;
  Console console_;
  ConsoleMessageSink sink_;
  AppMessages messages_;
  std::unique_ptr<SharedUpdateState> state_;
  std::u16string folder_;
  std::ofstream trace_;
  bool control_read_ = false;
  std::optional<std::string> image_sha256_;
};

}  // namespace

int RunCommand(const CliOptions& options, CommandEnvironment& env) {
  if (options.list || options.identify) return RunListCommand(options, env);
  if (IsBatch(options)) return RunBatchCommand(options, env);
  Command command(options, env);
  return command.Run();
}

}  // namespace vlx::cli
