#include "cli/pdf_report.h"

#if !defined(_WIN32)

#include <cerrno>
#include <chrono>
#include <cstddef>

#include "cli/native_platform.h"
#include "platform/posix/child_program.h"
#include "update/string_ids.h"

#ifndef VLX_REPORT_PROGRAM
#error "VLX_REPORT_PROGRAM (the report program's path relative to the updater's folder) must be defined by the build"
#endif

namespace vlx::cli {
namespace {

// A page takes a second or two to lay out; a report program that takes far longer hangs.
constexpr std::chrono::milliseconds kReportProgramLimit{60000};
// A one-page report is some tens of kilobytes.
constexpr std::size_t kMaxPdfBytes = 64u * 1024u * 1024u;

// The last line the program wrote on its standard error, as its own word on what went wrong.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string HowItEnded(const posix::ChildProgramRun& run) {
  if (run.timed_out) return "no PDF after " + std::to_string(kReportProgramLimit.count() / 1000) + " s";
  if (run.too_much_output) return "more output than a report";
  std::string how = run.exited ? "exit status " + std::to_string(run.exit_status)
                               : (run.signal != 0 ? "signal " + std::to_string(run.signal) : "ended");
  if (const std::string said = LastLine(run.err); !said.empty()) how += ": " + said;
  return how;
}

}  // namespace

std::string ReportProgramPath(const std::string& program_folder) {
  return program_folder + (program_folder.empty() || program_folder.back() == '/' ? "" : "/") + VLX_REPORT_PROGRAM;
}

std::optional<std::string> MakePdfReport(CommandSession& session, const std::string& html, const std::string& title) {
  const std::string folder = native::Utf16ToUtf8(session.env().files.GetProgramFolder());
  const std::string program = ReportProgramPath(folder);
  // Without the updater's own folder the path would be taken from the working folder, where
  // anybody may have put a program of that name.
  posix::ChildProgramRun run;
  run.start_error = ENOENT;
  if (!folder.empty()) run = posix::RunChildProgram(program, {"--title", title}, html, kReportProgramLimit, kMaxPdfBytes);
  if (run.start_error != 0) {
    session.Say(Console::TerminalText(program) + " (" + native::kSystemErrorName + " " +
                std::to_string(run.start_error) + ": " + native::SystemErrorText(run.start_error) +
                "): " + session.Text(kStrReportProgramMissing));
    return std::nullopt;
  }
  if (!run.succeeded() || run.out.rfind("%PDF-", 0) != 0) {
    session.Say(Console::TerminalText(program) + " (" + Console::TerminalText(HowItEnded(run)) +
                "): " + session.Text(kStrReportProgramFailed));
    return std::nullopt;
  }
  return run.out;
}

}  // namespace vlx::cli

#endif
