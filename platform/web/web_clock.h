// The clock over the browser's timers: a pause suspends the engine (Asyncify) on a timer and
// lets the browser run meanwhile; the time is performance.now(), which is monotonic.
#pragma once

#include "link/clock.h"

namespace vlx::web {

class WebClock final : public Clock {
 public:
  void PauseMs(std::int32_t ms) override;
  std::int64_t WholeSeconds() override;
  std::int64_t Milliseconds() override;
};

}  // namespace vlx::web
