#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include "resources/resource_module.h"
#include "resources/resource_reader.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/native_platform.h"
#include "update/string_ids.h"
#include "update/text_format.h"

#ifndef VLX_VERSION
#error "VLX_VERSION must be defined by the build"
#endif

namespace vlx::cli {
namespace {

// The parser's help notes after each option what other options it needs ("Needs: --history"),
// where a reader (and help2man, which makes the manual page from the help) takes it for part
// of the option's name. Each such option's own text says it in words ("With --history: ..."),
// so the note is left out.
class HelpFormatter final : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    std::string opts = CLI::Formatter::make_option_opts(option);
    const std::string needs = " " + get_label("Needs") + ":";
    if (const std::size_t start = opts.find(needs); start != std::string::npos) {
      const std::size_t end = opts.find(" " + get_label("Excludes") + ":", start);
      opts.erase(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // An option whose name and notes end one column short of the descriptions would be
    // followed by its description after a single space, which help2man reads as one long
    // option name: such a one gets its description on the next line, as a longer one does.
    if (2 + make_option_name(option, false).size() + opts.size() + 1 == get_column_width()) opts += ' ';
    return opts;
  }
};

}  // namespace

namespace {

constexpr char kProgram[] = "vlx880gw-update";

// The options a message of the parser names in "A excludes B" or "A requires B".
std::optional<std::pair<std::string, std::string>> NamesAround(const std::string& message, std::string_view word) {
  const std::size_t at = message.find(word);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{message.substr(0, at), message.substr(at + word.size())};
}

// The parser's error in our words where we have them.
UsageError UsageErrorOf(const CLI::App& app, const CLI::ParseError& e) {
  const std::string message = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
      const std::string& extra = extras.front();
      return {extra.starts_with('-') ? kStrArgUnknownOption : kStrArgUnexpected, {extra}, {}};
    }
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
    if (const auto names = NamesAround(message, " excludes ")) return {kStrArgNotTogether, {names->first, names->second}, {}};
  }
  if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
    if (const auto names = NamesAround(message, " requires ")) return {kStrArgNeeds, {names->first, names->second}, {}};
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && message.find("missing") != std::string::npos) {
    // "--dir: 1 required DIR missing"
    return {kStrArgMissingValue, {message.substr(0, message.find(':'))}, {}};
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    if (const auto names = NamesAround(message, " = "); names && names->first.starts_with("Could not convert: ")) {
      return {kStrArgBadValue, {names->first.substr(19), names->second}, {}};
    }
  }
  return {0, {message}, {}};
}

// Ends the parse with `error`, said in the built-in texts (the program says it again in the
// user's language).
ParsedCommandLine& Refuse(ParsedCommandLine& parsed, UsageError error) {
  parsed.run = false;
  parsed.exit_status = ToInt(ExitStatus::kUsage);
  parsed.err = UsageErrorText(*LoadBuiltInResources(), error);
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

std::string UsageErrorText(const ResourceModule& texts, const UsageError& error) {
  const std::string prefix = std::string(kProgram) + ": ";
  std::u16string text;
  if (error.id == 0) {
    text = native::Utf8ToUtf16(error.values.empty() ? std::string() : error.values.front());
  } else {
    std::vector<std::u16string> values;
    for (const std::string& value : error.values) values.push_back(native::Utf8ToUtf16(value));
    const std::u16string format = texts.FindString(error.id).value_or(u"");
    text = FillPlaceholders(format, {values.size() > 0 ? std::u16string_view(values[0]) : std::u16string_view(),
                                     values.size() > 1 ? std::u16string_view(values[1]) : std::u16string_view()});
  }
  if (!error.subject.empty()) text = native::Utf8ToUtf16(error.subject) + u": " + text;
  const std::u16string help = FillPlaceholders(texts.FindString(kStrArgTryHelp).value_or(u""), {u"vlx880gw-update"});
  return prefix + Console::TerminalText(text) + "\n" + prefix + Console::TerminalText(help) + "\n";
}

bool IsBatch(const CliOptions& options) { return !options.check && (options.all || options.ports.size() > 1); }

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  CliOptions& options = parsed.options;

  CLI::App app(
      "Rewrites the firmware of the RF module in one connected VLX880GW base unit, exactly as\n"
      "the desktop program does: finds the unit, checks its region, sends and verifies the\n"
      "blocks, switches the boot bank. The system's messages are printed on standard output,\n"
      "the final report last; a progress bar goes to standard error. With --all or several\n"
      "--port, every unit is updated at once: one result line per unit, then a summary.",
      "vlx880gw-update");
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string("vlx880gw-update ") + VLX_VERSION);
  app.add_option("--dir", options.dir,
                 "Folder of UpDateMng.txt and VLX880GW_RF_Firm.bin (default: the program's folder)")
      ->type_name("DIR");
  app.add_option("--port", options.ports,
                 "Use this serial device as the only candidate instead of searching by USB id;\n"
                 "given several times, update those units at once")
      ->type_name("PATH")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("--all", options.all,
               "Update every unit that the USB search finds, all at once, each on its own port");
  app.add_flag("--json", options.json,
               "Print one JSON object at the end instead of the text lines");
  app.add_flag("--check", options.check,
               "Check the control file and the image, print the block plan and the expected\n"
               "duration; no port is touched");
  CLI::Option* list = app.add_flag(
      "--list", options.list,
      "List the units found (device, USB serial number and bus path, whether each opens and why\n"
      "not) without sending anything");
  CLI::Option* identify = app.add_flag(
      "--identify", options.identify,
      "As --list, and read each unit's serial number and region (that exchange only) and say\n"
      "whether the region fits the update folder's control file");
  list->excludes("--check");
  identify->excludes("--check");
  list->excludes(identify);
  app.add_option("--trace", options.trace,
                 "Write every frame sent and received, with its time, as hex to FILE")
      ->type_name("FILE");
  CLI::Option* history_db = app.add_option("--history-db", options.history_db,
                 "Append each run's record to (and list from) this update history file instead of\n"
                 "the default one")
      ->type_name("FILE");
  CLI::Option* no_history = app.add_flag("--no-history", options.no_history, "Append no record of the runs to the update history");
  no_history->excludes(history_db);
#if defined(VLX_FACTORY_DATABASE)
  const char* const history_url_help =
      "Also send every record to this factory database (postgresql://USER@HOST/DB; a\n"
      "password is read from ~/.pgpass, never from the URL); with --history: list from it.\n"
      "Without it, the url= line of ~/.config/vlx880gw/history.conf is used";
#else
  // Taken, so that a line's shared command still runs here and says what it cannot do.
  const char* const history_url_help =
      "A factory database: not available in this build, the records stay in this\n"
      "computer's update history";
#endif
  CLI::Option* history_url = app.add_option("--history-url", options.history_url, history_url_help)->type_name("URL");
  history_url->excludes(no_history);
  CLI::Option* history = app.add_flag(
      "--history", options.history,
      "List the update history, oldest first (a table; with --json one object per line, with\n"
      "--csv CSV); nothing is sent");
  CLI::Option* history_send = app.add_flag(
      "--history-send", options.history_send,
      "Send the records of the update history that still wait for the factory database\n"
      "(--history-url, or the url= line of history.conf) now, and say how many went");
  std::string serial_text;
  CLI::Option* serial = app.add_option("--serial", serial_text,
                                       "With --history: only the records of this unit (its serial number in hex, as\n"
                                       "its label shows it)")
                            ->type_name("N");
  CLI::Option* since = app.add_option("--since", options.since,
                                      "With --history: only the records from this UTC date or date and time on\n"
                                      "(2026-12-17, 2026-12-17T19:58:01)")
                           ->type_name("DATE");
  CLI::Option* csv = app.add_flag("--csv", options.csv, "With --history: CSV with a header line (RFC 4180)");
  // Taken as text and read here: CLI11 would read an id beyond 64 bits as the largest one.
  std::string report_text;
  CLI::Option* report = app.add_option("--report", report_text,
                                       "Write the one-page report of the history record with this id (--history\n"
                                       "lists the ids) with --html FILE or --pdf FILE")
                            ->type_name("ID");
  CLI::Option* html = app.add_option("--html", options.html, "With --report: write the report as HTML to FILE")->type_name("FILE");
  CLI::Option* pdf = app.add_option("--pdf", options.pdf, "With --report: write the report as PDF to FILE")->type_name("FILE");
  serial->needs(history);
  since->needs(history);
  csv->needs(history);
  csv->excludes("--json");
  html->needs(report);
  pdf->needs(report);
  html->excludes(pdf);
  for (CLI::Option* command : {history, report}) {
    command->excludes(no_history)->excludes("--check")->excludes(list)->excludes(identify)->excludes("--all");
    command->excludes("--port")->excludes("--trace")->excludes("--dir");
  }
  history->excludes(report);
  history_send->excludes(history)->excludes(report)->excludes(no_history)->excludes("--check")->excludes(list);
  history_send->excludes(identify)->excludes("--all")->excludes("--port")->excludes("--trace")->excludes("--dir");
  history_send->excludes("--json");
  report->excludes("--json");
  app.footer("Exit status:\n" + ExitStatusTable());

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() != 0) return Refuse(parsed, UsageErrorOf(app, e));
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    parsed.exit_status = code == 0 ? ToInt(ExitStatus::kSuccess) : ToInt(ExitStatus::kUsage);
    return parsed;
  }
  if (serial->count() > 0) {
    // As the unit's label and every listing write it: hexadecimal, "0x" allowed.
    std::string_view digits = serial_text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return Refuse(parsed, {kStrArgBadSerial, {serial_text}, "--serial"});
    }
    options.serial = value;
  }
  if (report->count() > 0) {
    std::int64_t id = 0;
    const char* const end = report_text.data() + report_text.size();
    const auto [at, error] = std::from_chars(report_text.data(), end, id);
    // A record id is a whole number from 1 up, as --history lists them; one beyond 64 bits is
    // refused rather than read as the largest.
    if (report_text.empty() || error != std::errc() || at != end || id < 1) {
      return Refuse(parsed, {kStrArgBadValue, {"--report", report_text}, {}});
    }
    options.report = id;
  }
  if (options.report && !options.html && !options.pdf) {
    return Refuse(parsed, {kStrArgReportNeedsFile, {}, {}});
  }
  for (const auto& [name, file] : {std::pair{"--history-db", &options.history_db}, std::pair{"--html", &options.html},
                                   std::pair{"--pdf", &options.pdf}}) {
    if (*file && (*file)->empty()) {
      return Refuse(parsed, {kStrArgEmptyFile, {}, name});
    }
  }
  if (options.dir && options.dir->empty()) {
    // An empty folder would otherwise name the root's files ("/UpDateMng.txt").
    return Refuse(parsed, {kStrArgEmptyFolder, {}, "--dir"});
  }
  if (options.trace && options.trace->empty()) {
    return Refuse(parsed, {kStrArgEmptyFile, {}, "--trace"});
  }
  for (const std::string& port : options.ports) {
    if (port.empty()) {
      return Refuse(parsed, {kStrArgEmptyDevice, {}, "--port"});
    }
  }
  if (options.all && !options.ports.empty()) {
    return Refuse(parsed, {kStrArgNotTogether, {"--all", "--port"}, {}});
  }
  if (IsBatch(options) && options.trace) {
    // One file cannot keep several units' frames apart.
    return Refuse(parsed, {kStrArgTraceOneUnit, {}, {}});
  }
  parsed.run = true;
  return parsed;
}

}  // namespace vlx::cli
