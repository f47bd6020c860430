#include "cli/batch_progress.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>

#include "link/hex_format.h"

namespace vlx::cli {
namespace {

// Moves the cursor up `lines` lines to the start of the line, and clears from there down.
std::string EraseBlock(std::size_t lines) {
  if (lines == 0) return {};
  return "\r\x1b[" + std::to_string(lines) + "A\x1b[J";
}

// `line` cut to `columns` characters (UTF-8 sequences counted as one), so that the terminal
// never wraps it: a wrapped line takes two rows, and the redraw, which moves up one row per
// line, would leave a part of every block behind.
std::string FitWidth(std::string line, std::size_t columns) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == columns) {
      line.resize(i);
      break;
    }
  }
  return line;
}

}  // namespace

std::string BatchProgress::Line(const UnitLine& unit, bool shorten_device) {
  std::ostringstream line;
  std::string device = unit.device;
  if (shorten_device && device.size() > kDeviceWidth) {
    device = "..." + device.substr(device.size() - (kDeviceWidth - 3));
  }
  line << std::left << std::setw(shorten_device ? static_cast<int>(kDeviceWidth) : 0) << device << "  ";
  if (unit.serial_number) {
    line << FormatHex(*unit.serial_number, 8, HexCase::kUpper) << ' ' << std::left << std::setw(2) << unit.region;
  } else {
    line << std::left << std::setw(11) << "--------";
  }
  const int p = std::clamp(unit.percent, 0, 100);
  const int filled = p * kBarWidth / 100;
  line << "  " << std::left << std::setw(12) << unit.step << " [" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] " << std::right << std::setw(3) << p
       << '%';
  return line.str();
}

std::vector<std::string> BatchProgress::TerminalLines(const std::vector<UnitLine>& units) const {
  std::vector<std::string> lines;
  // The line the cursor rests on below the block counts too: a block of as many lines as the
  // terminal has would push its first line off the top.
  const std::size_t room = terminal_rows_ > 0 ? static_cast<std::size_t>(terminal_rows_ - 1) : SIZE_MAX;
  if (units.size() <= room) {
    for (const UnitLine& unit : units) lines.push_back(Line(unit, true));
    return lines;
  }
  std::size_t running = 0;
  std::size_t failed = 0;
  std::size_t settled = 0;
  for (const UnitLine& unit : units) {
    switch (unit.state) {
      case UnitLine::State::kRunning: ++running; break;
      case UnitLine::State::kFailed: ++failed; break;
      case UnitLine::State::kSettled: ++settled; break;
    }
  }
  const std::size_t shown = std::min(running + failed, room > 0 ? room - 1 : 0);
  std::string summary = std::to_string(units.size()) + " units: " + std::to_string(running) + " running, " +
                        std::to_string(failed) + " failed, " + std::to_string(settled) + " done";
  if (shown < running + failed) summary += " (" + std::to_string(running + failed - shown) + " not shown)";
  if (room == 0) return lines;
  lines.push_back(std::move(summary));
  for (const UnitLine& unit : units) {
    if (lines.size() > shown) break;
    if (unit.state != UnitLine::State::kSettled) lines.push_back(Line(unit, true));
  }
  return lines;
}

std::string BatchProgress::Update(const std::vector<UnitLine>& units) {
  if (mode_ == ProgressRenderer::Mode::kTerminal) {
    std::vector<std::string> lines = TerminalLines(units);
    // The last column stays free: some terminals wrap as soon as it is written.
    if (terminal_columns_ > 1) {
      for (std::string& line : lines) line = FitWidth(std::move(line), static_cast<std::size_t>(terminal_columns_ - 1));
    }
    if (!drawn_.empty() && lines == last_) return {};
    std::string text = EraseBlock(drawn_.size());
    for (const std::string& line : lines) text += line + "\n";
    drawn_ = lines;
    last_ = std::move(lines);
    return text;
  }
  steps_.resize(units.size());
  tenths_.resize(units.size(), -1);
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const int tenth = std::clamp(units[i].percent, 0, 100) / 10;
    if (units[i].step == steps_[i] && tenth <= tenths_[i]) continue;
    steps_[i] = units[i].step;
    tenths_[i] = tenth;
    text += Line(units[i], false) + "\n";
  }
  return text;
}

std::string BatchProgress::Clear() {
  if (mode_ != ProgressRenderer::Mode::kTerminal) return {};
  std::string text = EraseBlock(drawn_.size());
  drawn_.clear();
  return text;
}

std::string BatchProgress::Finish() {
  drawn_.clear();
  last_.clear();
  return {};
}

}  // namespace vlx::cli
