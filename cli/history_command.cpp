#include "cli/history_command.h"

#include <chrono>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/history_listing.h"
#include "cli/native_platform.h"
#include "cli/report_stream.h"
#include "update/string_ids.h"

#include "history/history_store.h"
#include "history/unit_report_html.h"
#if defined(VLX_FACTORY_DATABASE)
#include "history/factory_database.h"
#endif
#if !defined(_WIN32)
#include "platform/pdf/html_pdf.h"
#endif

#ifndef VLX_VERSION
#error "VLX_VERSION must be defined by the build"
#endif

namespace vlx::cli {
namespace {

constexpr const char* kProgramName = "vlx880gw-update";

std::int64_t UnixMs(const CommandEnvironment& env) {
  if (env.unix_ms) return env.unix_ms();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The history file the options choose; empty: none (--no-history, or no default known).
std::string HistoryPath(const CliOptions& options, const CommandEnvironment& env) {
  if (options.no_history) return {};
  return options.history_db.value_or(env.history_path);
}

// The history, the factory database and where their problems are said, as the options choose.
HistorySetupOptions RecorderOptions(CommandSession& session) {
  HistorySetupOptions options;
  options.path = HistoryPath(session.options(), session.env());
  options.factory_url = session.options().history_url;
  options.factory_url_label = "--history-url";
  options.factory_settings_path = session.env().factory_settings_path;
  options.now_ms = session.env().unix_ms;
  return options;
}

#if defined(VLX_FACTORY_DATABASE)
// The factory database: --history-url, else the settings file's; empty: none (or one that
// cannot be used, which is said: the local history keeps the records meanwhile).
std::string FactoryUrl(CommandSession& session) {
  FactoryChoice choice = ChooseFactoryDatabase(RecorderOptions(session), session.resources());
  for (const std::string& problem : choice.problems) session.Say(Console::TerminalText(problem));
  return choice.url;
}
#endif

// Writes `bytes` to the report file `path` the safe way (no link followed); says why not.
bool WriteReportFile(CommandSession& session, const std::string& path, const std::string& bytes) {
  ReportStreamBuffer file;
  bool written = file.Open(path);
  if (written) {
    written = file.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size())) ==
              static_cast<std::streamsize>(bytes.size());
    written = file.Close() && written;
  }
  if (!written) {
    session.Say(Console::TerminalText(path) + " (" + native::kSystemErrorName + " " + std::to_string(file.error()) +
                ": " + native::SystemErrorText(file.error()) + "): " + session.Text(kStrHistoryReportNotWritten));
  }
  return written;
}

int ListOrReport(CommandSession& session, const std::string& path) {
  const CliOptions& options = session.options();
  CommandEnvironment& env = session.env();
  HistoryQuery query;
  if (options.since) {
    query.since_utc = HistorySinceText(*options.since);
    if (!query.since_utc) {
      session.Say("--since \"" + Console::TerminalText(*options.since) + "\": " + session.Text(kStrHistoryBadDate));
      return ToInt(ExitStatus::kUsage);
    }
  }
  query.serial_number = options.serial;
  query.id = options.report;
  std::string problem;
  std::vector<HistoryRecord> records;
#if defined(VLX_FACTORY_DATABASE)
  // The listing of the whole line comes from the factory database when one is named.
  const std::string factory = options.history && options.history_url ? FactoryUrl(session) : std::string();
  if (options.history_url && options.history && factory.empty()) return ToInt(ExitStatus::kUsage);
  if (!factory.empty()) {
    records = ReadFactoryHistory(factory, FactoryHistoryFilter{query.serial_number, query.since_utc.value_or("")},
                                 session.resources(), problem);
  } else
#endif
  {
    HistoryStore store(path, session.resources(), env.unix_ms);
    records = store.List(query, problem);
  }
  if (!problem.empty()) {
    session.Say(Console::TerminalText(problem));
    return ToInt(ExitStatus::kUsage);
  }
  if (options.report) {
    if (records.empty()) {
      session.Say(Console::TerminalText(path) + " (id " + std::to_string(*options.report) +
                  "): " + session.Text(kStrHistoryNoRecord));
      return ToInt(ExitStatus::kUsage);
    }
    const std::string html = UnitReportHtml(records.front(), session.resources());
    if (options.html) return WriteReportFile(session, *options.html, html) ? 0 : ToInt(ExitStatus::kUsage);
#if !defined(_WIN32)
    const std::string pdf = pdf::HtmlToPdf(html, "VLX880GW " + std::to_string(records.front().id));
    if (pdf.empty()) {
      session.Say(Console::TerminalText(*options.pdf) + ": " + session.Text(kStrHistoryReportNotWritten));
      return ToInt(ExitStatus::kUsage);
    }
    return WriteReportFile(session, *options.pdf, pdf) ? 0 : ToInt(ExitStatus::kUsage);
#else
    session.Say("--pdf: " + session.Text(kStrReportNoPdfInWindows));
    return ToInt(ExitStatus::kUsage);
#endif
  }
  if (options.json) {
    for (const HistoryRecord& r : records) {
      env.out << HistoryJson(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
  } else if (options.csv) {
    env.out << HistoryCsv(records);
  } else {
    env.out << HistoryTable(records);
  }
  return ToInt(ExitStatus::kSuccess);
}

}  // namespace

bool IsHistoryCommand(const CliOptions& options) { return options.history || options.report.has_value(); }

int RunHistoryCommand(const CliOptions& options, CommandEnvironment& env) {
  CommandSession session(options, env);
#if !defined(VLX_FACTORY_DATABASE)
  if (options.history_url) {
    session.Say("--history-url: " + session.Text(kStrFactoryNotInWindows));
    // A listing of this computer's records would pass for the whole line's.
    if (options.history) return session.Finish(ToInt(ExitStatus::kUsage));
  }
#endif
  const std::string path = HistoryPath(options, env);
  if (path.empty()) {
    session.Say("--history-db: " + session.Text(kStrHistoryNotRead));
    return session.Finish(ToInt(ExitStatus::kUsage));
  }
  return session.Finish(ListOrReport(session, path));
}

RunRecorder::RunRecorder(CommandSession& session)
    : session_(session), setup_(RecorderOptions(session), session.resources(), session.env().clock) {
  SayProblems();
}

RunRecorder::~RunRecorder() {
  // The program may wait a moment for records on their way; the rest go with the next run.
  setup_.Finish();
  SayProblems();
}

void RunRecorder::SayProblems() {
  for (const std::string& problem : setup_.TakeProblems()) session_.Say(Console::TerminalText(problem));
}

void RunRecorder::Record(const RunReport& report, const UpdateDescriptor& control, std::int32_t step_total) {
  CommandEnvironment& env = session_.env();
  HistoryOrigin origin = env.history_origin;
  origin.program = kProgramName;
  origin.program_version = VLX_VERSION;
  origin.station = false;
  HistoryRunInput input;
  input.control = &control;
  const std::u16string suffix = session_.messages().LoadResString(kStrCaption);
  input.title_suffix = suffix;
  input.image_sha256 = session_.ImageSha256();
  input.step_total = step_total;
  if (env.usb_details && !report.unit_port.device.empty()) input.usb_serial = env.usb_details(report.unit_port.device).serial;
  const HistoryAppendResult result =
      setup_.Recorder().Append(MakeHistoryRecord(report, input, origin, HistoryTimeText(UnixMs(env))));
  // The sending's problems are said at the end, not between a batch's progress lines.
  if (!result.problem.empty()) session_.Say(Console::TerminalText(result.problem));
}

}  // namespace vlx::cli
