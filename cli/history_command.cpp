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
#include "history/factory_sender.h"
#include "history/factory_url.h"
#endif
#if !defined(_WIN32)
#include "cli/pdf_report.h"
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
  options.factory_settings_paths = session.env().factory_settings_paths;
  options.now_ms = session.env().unix_ms;
  return options;
}

#if defined(VLX_FACTORY_DATABASE)
// The factory database: --history-url, else the settings files'; empty: none (or one that
// cannot be used, which is said, and then `refused` is set: the local history keeps the
// records meanwhile).
std::string FactoryUrl(CommandSession& session, bool* refused = nullptr) {
  FactoryChoice choice = ChooseFactoryDatabase(RecorderOptions(session), session.resources());
  for (const std::string& problem : choice.problems) session.Say(Console::TerminalText(problem));
  if (refused != nullptr) *refused = choice.refused;
  return choice.url;
}

// Sends what waits in the local history at `path` to `url` now; says how many went (on
// `out`, or on standard error beside a listing) and why the rest could not. True when nothing
// is left waiting.
bool SendWaiting(CommandSession& session, const std::string& path, const std::string& url, bool count_on_out) {
  HistoryStore store(path, session.resources(), session.env().unix_ms);
  const FactorySendResult result = SendUnsentNow(store, url, session.resources());
  const std::string server = FactoryServerName(url);
  std::string said;
  if (result.sent > 0) {
    said = session.Text(kStrHistorySent, {std::to_string(result.sent), server});
  } else if (result.complete && count_on_out) {
    said = session.Text(kStrHistoryNoneWait, {server});
  }
  if (!said.empty()) {
    if (count_on_out) {
      session.env().out << Console::TerminalText(said) << '\n';
    } else {
      session.Say(Console::TerminalText(said));
    }
  }
  if (!result.complete) session.Say(Console::TerminalText(result.problem));
  return result.complete;
}

// --history-send.
int SendCommand(CommandSession& session, const std::string& path) {
  bool refused = false;
  const std::string url = FactoryUrl(session, &refused);
  if (url.empty()) {
    if (!refused) session.Say("--history-send: " + session.Text(kStrHistoryNoFactory));
    return ToInt(ExitStatus::kUsage);
  }
  return SendWaiting(session, path, url, true) ? ToInt(ExitStatus::kSuccess) : ToInt(ExitStatus::kRecordsWait);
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

// The one record --report names, written as HTML or PDF.
int WriteReport(CommandSession& session, const std::string& path, const std::vector<HistoryRecord>& records) {
  const CliOptions& options = session.options();
  if (records.empty()) {
    session.Say(Console::TerminalText(path) + " (id " + std::to_string(*options.report) +
                "): " + session.Text(kStrHistoryNoRecord));
    return ToInt(ExitStatus::kUsage);
  }
  const std::string html = UnitReportHtml(records.front(), session.resources());
  if (options.html) return WriteReportFile(session, *options.html, html) ? 0 : ToInt(ExitStatus::kUsage);
#if !defined(_WIN32)
  const std::optional<std::string> pdf =
      MakePdfReport(session, html, "VLX880GW " + std::to_string(records.front().id));
  if (!pdf) return ToInt(ExitStatus::kUsage);
  return WriteReportFile(session, *options.pdf, *pdf) ? 0 : ToInt(ExitStatus::kUsage);
#else
  session.Say("--pdf: " + session.Text(kStrReportNoPdfInWindows));
  return ToInt(ExitStatus::kUsage);
#endif
}

HistoryListing::Form ListingForm(const CliOptions& options) {
  if (options.json) return HistoryListing::Form::kJson;
  if (options.csv) return HistoryListing::Form::kCsv;
  return HistoryListing::Form::kTable;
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
  std::string remark;
  // --report takes its one record; a listing writes each record as it is read.
  std::vector<HistoryRecord> report_records;
  // A local listing marks the records that still wait for the factory database, where one is
  // configured (a listing of the factory database itself comes after sending them).
  bool marks_waiting = false;
  std::string factory;
#if defined(VLX_FACTORY_DATABASE)
  if (options.history) {
    factory = FactoryUrl(session);
    // The listing of the whole line comes from the factory database when one is named.
    if (options.history_url && factory.empty()) return ToInt(ExitStatus::kUsage);
    marks_waiting = !options.history_url && !factory.empty();
    if (!options.history_url) factory.clear();
  }
#endif
  HistoryListing listing(env.out, ListingForm(options), session.resources(), marks_waiting);
  const auto each = [&](HistoryRecord&& r, bool waiting) {
    if (options.report) {
      report_records.push_back(std::move(r));
    } else {
      listing.Add(r, waiting);
    }
  };
  bool read = false;
#if defined(VLX_FACTORY_DATABASE)
  if (!factory.empty()) {
    // This computer's records that still wait go first, so that the listing is the line's
    // whole history; what cannot go now is said, and the listing still comes.
    SendWaiting(session, path, factory, false);
    const std::unique_ptr<FactoryDatabase> database =
        FactoryDatabase::Connect(factory, session.resources(), problem, FactoryUse::kList);
    read = database && database->Read(FactoryHistoryFilter{query.serial_number, query.since_utc.value_or("")},
                                      [&](const HistoryRecord& r) {
                                        each(HistoryRecord(r), false);
                                        return true;
                                      },
                                      problem);
  } else
#endif
  {
    HistoryStore store(path, session.resources(), env.unix_ms);
    read = store.ReadMarked(query, each, problem, remark);
  }
  if (!remark.empty()) session.Say(Console::TerminalText(remark));
  if (!read) {
    env.out.flush();
    session.Say(Console::TerminalText(problem));
    return ToInt(ExitStatus::kUsage);
  }
  if (options.report) return WriteReport(session, path, report_records);
  listing.Finish();
  return ToInt(ExitStatus::kSuccess);
}

}  // namespace

bool IsHistoryCommand(const CliOptions& options) {
  return options.history || options.history_send || options.report.has_value();
}

int RunHistoryCommand(const CliOptions& options, CommandEnvironment& env) {
  CommandSession session(options, env);
#if !defined(VLX_FACTORY_DATABASE)
  if (options.history_send) {
    session.Say("--history-send: " + session.Text(kStrFactoryNotInWindows));
    return session.Finish(ToInt(ExitStatus::kUsage));
  }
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
#if defined(VLX_FACTORY_DATABASE)
  if (options.history_send) return session.Finish(SendCommand(session, path));
#endif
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
