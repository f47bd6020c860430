// What the update controller needs of its window. The Qt dialog, the command-line updater
// and the tests each implement it, so one controller serves all three. Every call is made on
// the thread that runs the controller.
#pragma once

#include <cstdint>
#include <string_view>

namespace vlx {

// Control ids of the main dialog that the controller touches.
inline constexpr int kIdCloseButton = 1;      // IDOK
inline constexpr int kIdUpdateButton = 1000;
inline constexpr int kIdProgressBar = 1001;
inline constexpr int kIdVersionLink = 1002;
inline constexpr int kIdStatusLine = 1003;

inline constexpr std::uint32_t kProgressTimerId = 1234;
inline constexpr std::uint32_t kProgressTimerPeriodMs = 1000;

class ControllerHost {
 public:
  virtual ~ControllerHost() = default;
  // Progress bar position; the host clamps it into 0..100.
  virtual void SetProgressPos(int position) = 0;
  // Text of the status line (control 1003).
  virtual void SetStatusText(std::u16string_view text) = 0;
  // Enables or disables control kIdUpdateButton or kIdCloseButton.
  virtual void EnableControl(int control_id, bool enable) = 0;
  // Starts or stops the timer `timer_id`; its ticks must reach the controller's OnTimer on
  // this thread, from DispatchPendingMessages.
  virtual void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) = 0;
  virtual void StopTimer(std::uint32_t timer_id) = 0;
  // Handles every message that is pending now (paint, timer ticks, clicks on the version
  // link) without the dialog's keyboard handling, and returns when none is left.
  virtual void DispatchPendingMessages() = 0;
};

}  // namespace vlx
