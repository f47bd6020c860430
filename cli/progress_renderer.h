// The progress bar of a run as text for standard error. On a terminal it is one line that is
// redrawn in place; anywhere else (a log file, a pipe) a plain line is written only when the
// bar passes the next tenth, so a log gets at most eleven lines and never a carriage return.
// The renderer only makes the text; whoever writes it decides where it goes.
#pragma once

#include <string>

namespace vlx::cli {

class ProgressRenderer {
 public:
  enum class Mode { kTerminal, kPlain };
  static constexpr int kBarWidth = 40;

  explicit ProgressRenderer(Mode mode) : mode_(mode) {}

  // Text that shows `percent` (clamped into 0..100); empty when nothing needs writing. A
  // `final` position is written in plain mode too whenever it differs from the last one
  // written, so that a log shows where a run ended.
  std::string Update(int percent, bool final = false);
  // Text that ends the bar (the line feed after a terminal bar); the next Update starts anew.
  std::string Finish();
  // Text that takes the bar off the terminal line so that another line can be written there,
  // and the text that puts it back afterwards. Both are empty in plain mode or with no bar.
  std::string Suspend() const;
  std::string Resume() const;

  bool active() const { return active_; }

  // "[#####-----] 50%": the bar alone, without line control.
  static std::string Bar(int percent);

 private:
  Mode mode_;
  bool active_ = false;
  int shown_ = -1;  // last percentage drawn (terminal) or the tenth last written (plain)
  int written_ = -1;  // plain: the last percentage written
};

}  // namespace vlx::cli
