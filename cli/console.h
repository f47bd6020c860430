// What the operator sees of a run on a terminal: the system's texts as lines on standard
// output (the status line whenever it changes, each message box as a line) and the progress
// bar on standard error, kept apart so that a line never lands in the middle of the bar.
// Used from the controller's thread and, for a message box, from the worker; every call is
// serialised.
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress_renderer.h"

namespace vlx::cli {

// One message box as it was shown.
struct ShownBox {
  std::uint32_t type = 0;
  std::u16string caption;
  std::u16string text;
};

// How progress is drawn on a stream: redrawn in place where the stream is a terminal that
// moves its cursor, plain lines anywhere else (a file, a pipe) and on a terminal that says it
// cannot (TERM=dumb: an editor's shell buffer, a serial console). `term`: the TERM
// variable's value, or null when it is not set.
ProgressRenderer::Mode ProgressModeFor(bool stream_is_terminal, const char* term);

class Console {
 public:
  // `human_lines` false keeps standard output free for a JSON report: texts are then only
  // recorded. The progress bar goes to `err` either way.
  Console(std::ostream& out, std::ostream& err, ProgressRenderer::Mode progress_mode,
          bool human_lines);

  // A line of our own or of the system on standard output.
  void PrintLine(std::u16string_view text);
  // The status line: printed when it changes to a text that is not empty.
  void SetStatus(std::u16string_view text);
  // A message box as "[caption] text", lines after the first indented. A box that only
  // repeats the status line just printed (the final report) is not printed twice.
  void ShowBox(std::u16string_view caption, std::u16string_view text, std::uint32_t type);

  void Progress(int percent, bool final = false);
  void EndProgress();

  std::u16string Status() const;
  std::vector<ShownBox> Boxes() const;

  // UTF-8 for a terminal or a log, through the one filter of text from outside
  // (link/safe_text.h); line feeds are kept. The second form takes the system's UTF-8 (a
  // device name, a process name), whose bytes that are not UTF-8 are replaced as well.
  static std::string TerminalText(std::u16string_view text);
  static std::string TerminalText(std::string_view utf8);

 private:
  void WriteLines(std::u16string_view first_prefix, std::u16string_view text);  // lock held

  mutable std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  ProgressRenderer progress_;
  bool human_lines_;
  std::u16string status_;
  std::u16string printed_status_;
  std::vector<ShownBox> boxes_;
};

}  // namespace vlx::cli
