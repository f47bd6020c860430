// The progress of a batch as text for standard error: one line per unit (device, serial
// number and region, step, state, bar). On a terminal the lines form one block that is redrawn
// in place, never taller than the terminal (a block that does not fit is a summary line and
// the units still running or failed) and no line wider than it (a line is cut short rather
// than wrapped), so that no redraw scrolls a copy into the scrollback; anywhere else a plain
// line is written only when a unit enters another step or passes the next tenth, so a log
// stays short and holds no terminal control. The renderer only makes the text; whoever
// writes it decides where it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress_renderer.h"

namespace vlx::cli {

// What one unit's line shows.
struct UnitLine {
  enum class State { kRunning, kSettled, kFailed };  // settled: succeeded or skipped

  std::string device;
  std::optional<std::uint32_t> serial_number;
  std::string region;
  std::string step;  // "waiting", "identifying", "updating", or how the unit ended
  int percent = 0;   // 0..100
  State state = State::kRunning;
};

class BatchProgress {
 public:
  static constexpr int kBarWidth = 20;
  // Longest device name shown in full on a terminal line; longer ones keep their end.
  static constexpr std::size_t kDeviceWidth = 24;

  // `terminal_rows`: the terminal's height in lines (0: unknown, every unit is drawn);
  // `terminal_columns`: its width (0: unknown, lines are drawn whole).
  explicit BatchProgress(ProgressRenderer::Mode mode, int terminal_rows = 0, int terminal_columns = 0)
      : mode_(mode), terminal_rows_(terminal_rows), terminal_columns_(terminal_columns) {}

  // Text that shows `units` (one entry per unit, always in the same order); empty when nothing
  // needs writing.
  std::string Update(const std::vector<UnitLine>& units);
  // Text that takes the block off the terminal so that other lines can be written, and puts
  // nothing back: the next Update draws it anew below them. Empty in plain mode.
  std::string Clear();
  // Text that ends the block for good (the terminal keeps its last drawing).
  std::string Finish();

  // "sim:1  40012345 EU  updating     [#####-----]  50%": one unit's line without line control.
  static std::string Line(const UnitLine& unit, bool shorten_device);

 private:
  // The terminal block: every unit's line, or when that is taller than the terminal leaves
  // room for, a summary line and as many of the running and failed units as fit.
  std::vector<std::string> TerminalLines(const std::vector<UnitLine>& units) const;

  ProgressRenderer::Mode mode_;
  int terminal_rows_;
  int terminal_columns_;
  std::vector<std::string> drawn_;     // terminal: the lines on screen now (empty: none)
  std::vector<std::string> last_;      // terminal: the last lines drawn
  std::vector<std::string> steps_;     // plain: the step last written per unit
  std::vector<int> tenths_;            // plain: the tenth last written per unit
};

}  // namespace vlx::cli
