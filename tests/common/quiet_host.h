// A window that shows nothing and a message routine that answers every box with OK, for tests
// and benchmarks that run whole updates through the update controller. The timer ticks reach
// the controller from DispatchPendingMessages once a period has passed on the clock, as a
// dialog's would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "update/controller_host.h"
#include "update/message_box_types.h"
#include "update/operator_messages.h"
#include "update/update_controller.h"

namespace vlx::test {

class QuietHost final : public ControllerHost {
 public:
  explicit QuietHost(Clock& clock) : clock_(clock) {}
  UpdateController* controller = nullptr;  // set before the run starts
  int ticks = 0;
  void SetProgressPos(int) override {}
  void SetStatusText(std::u16string_view) override {}
  void EnableControl(int, bool) override {}
  void StartTimer(std::uint32_t, std::uint32_t) override {
    running_ = true;
    last_ = clock_.Milliseconds();
  }
  void StopTimer(std::uint32_t) override { running_ = false; }
  void DispatchPendingMessages() override {
    if (!running_ || clock_.Milliseconds() - last_ < kProgressTimerPeriodMs) return;
    last_ = clock_.Milliseconds();
    ++ticks;
    controller->OnTimer(kProgressTimerId);
  }

 private:
  Clock& clock_;
  bool running_ = false;
  std::int64_t last_ = 0;
};

class SilentMessages final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return {}; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return IDOK; }
};

}  // namespace vlx::test
