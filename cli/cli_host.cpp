#include "cli/cli_host.h"

#include <algorithm>

namespace vlx::cli {

void CliHost::SetProgressPos(int position) {
  position_ = std::clamp(position, 0, 100);  // what a progress bar does with its position
  if (!bar_open_) return;
  if (!timer_running_) {
    // The run's last setting, after its timer stopped: the bar is complete, or shows where a
    // failed run stopped.
    const std::optional<int> stopped = stopped_at_ ? stopped_at_() : std::nullopt;
    console_.Progress(stopped ? std::clamp(*stopped, 0, 100) : position_, true);
    console_.EndProgress();
    bar_open_ = false;
    return;
  }
  console_.Progress(position_);
}

void CliHost::SetStatusText(std::u16string_view text) { console_.SetStatus(text); }

void CliHost::EnableControl(int /*control_id*/, bool /*enable*/) {
  // A terminal has no buttons: one process carries one run.
}

void CliHost::StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  timer_running_ = true;
  timer_id_ = timer_id;
  period_ms_ = period_ms;
  last_tick_ms_ = clock_.Milliseconds();
  bar_open_ = true;
  console_.Progress(position_);
}

void CliHost::StopTimer(std::uint32_t timer_id) {
  if (timer_id == timer_id_) timer_running_ = false;
}

void CliHost::DispatchPendingMessages() {
  if (!timer_running_ || !on_timer_) return;
  const std::int64_t now = clock_.Milliseconds();
  if (now - last_tick_ms_ < static_cast<std::int64_t>(period_ms_)) return;
  last_tick_ms_ = now;
  on_timer_(timer_id_);
}

}  // namespace vlx::cli
