#include "cli/progress_renderer.h"

#include <algorithm>

namespace vlx::cli {

std::string ProgressRenderer::Bar(int percent) {
  const int p = std::clamp(percent, 0, 100);
  const int filled = p * kBarWidth / 100;
  std::string text = "[";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  text.append("] ");
  const std::string number = std::to_string(p);
  text.append(3 - number.size(), ' ');
  text.append(number).append("%");
  return text;
}

std::string ProgressRenderer::Update(int percent, bool final) {
  const int p = std::clamp(percent, 0, 100);
  const bool starting = !active_;
  active_ = true;
  if (mode_ == Mode::kTerminal) {
    if (!starting && p == shown_) return {};
    shown_ = p;
    return "\r" + Bar(p);
  }
  const int tenth = p / 10;
  if (!starting && tenth <= shown_ && !(final && p != written_)) return {};
  shown_ = std::max(shown_, tenth);
  written_ = p;
  return Bar(p) + "\n";
}

std::string ProgressRenderer::Finish() {
  const bool was_active = active_;
  active_ = false;
  shown_ = -1;
  written_ = -1;
  return was_active && mode_ == Mode::kTerminal ? "\n" : std::string();
}

std::string ProgressRenderer::Suspend() const {
  if (!active_ || mode_ != Mode::kTerminal) return {};
  return "\r" + std::string(Bar(0).size(), ' ') + "\r";
}

std::string ProgressRenderer::Resume() const {
  if (!active_ || mode_ != Mode::kTerminal) return {};
  return Bar(shown_);
}

}  // namespace vlx::cli
