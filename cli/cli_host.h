// The update controller's window on a terminal. The status line goes to the console; the
// progress bar is shown from the start of the progress timer until the run's final position;
// buttons have nothing to show. A failed run's bar ends where the run stopped, not at the
// final position the window shows. The progress timer is kept on the run's clock: each dispatch
// of pending messages ticks it once a period has passed, as a window's timer would.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/console.h"
#include "link/clock.h"
#include "update/controller_host.h"

namespace vlx::cli {

class CliHost final : public ControllerHost {
 public:
  CliHost(Console& console, Clock& clock) : console_(console), clock_(clock) {}

  // Receives the timer ticks (the controller's OnTimer).
  void SetTimerHandler(std::function<void(std::uint32_t)> handler) { on_timer_ = std::move(handler); }
  // Asked at the run's final position: where a failed run stopped (0..100), or nothing when
  // the run did not fail. Without it the bar ends at the final position.
  void SetStoppedAt(std::function<std::optional<int>()> stopped_at) { stopped_at_ = std::move(stopped_at); }

  void SetProgressPos(int position) override;
  void SetStatusText(std::u16string_view text) override;
  void EnableControl(int control_id, bool enable) override;
  void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) override;
  void StopTimer(std::uint32_t timer_id) override;
  void DispatchPendingMessages() override;

  int position() const { return position_; }
  bool timer_running() const { return timer_running_; }

 private:
  Console& console_;
  Clock& clock_;
  std::function<void(std::uint32_t)> on_timer_;
  std::function<std::optional<int>()> stopped_at_;
  int position_ = 0;
  bool bar_open_ = false;
  bool timer_running_ = false;
  std::uint32_t timer_id_ = 0;
  std::uint32_t period_ms_ = 0;
  std::int64_t last_tick_ms_ = 0;
};

}  // namespace vlx::cli
