// The real clock with its pauses shortened, for the test builds of the programs only (their
// main is compiled a second time with VLX_TEST_PAUSE_DIVISOR; an installed program has no
// such switch, neither an option nor an environment variable). Pauses are divided by the
// divisor; time itself runs as it does, so every deadline and every wait of a port stays
// true: only the updater's own pauses between requests get shorter.
#pragma once

#include <cstdint>

#include "link/clock.h"

namespace vlx::test {

class QuickClock final : public Clock {
 public:
  explicit QuickClock(std::int32_t divisor) : divisor_(divisor > 0 ? divisor : 1) {}
  void PauseMs(std::int32_t ms) override { real_.PauseMs(ms > 0 ? (ms + divisor_ - 1) / divisor_ : ms); }
  std::int64_t WholeSeconds() override { return real_.WholeSeconds(); }
  std::int64_t Milliseconds() override { return real_.Milliseconds(); }

 private:
  RealClock real_;
  std::int32_t divisor_;
};

}  // namespace vlx::test
