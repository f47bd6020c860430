// The clock seam: pauses in milliseconds and a count of whole seconds for the header wait.
// The seconds come from a monotonic source, so a step of the system time can neither hang
// nor cut a wait short.
#pragma once

#include <atomic>
#include <cstdint>

namespace vlx {

class Clock {
 public:
  virtual ~Clock() = default;
  // Blocks the calling thread for `ms` milliseconds (0 or less returns at once).
  virtual void PauseMs(std::int32_t ms) = 0;
  // Whole seconds elapsed on a monotonic clock since an arbitrary fixed origin: always
  // Milliseconds() / 1000, so a point in milliseconds can stand for a whole-second limit.
  virtual std::int64_t WholeSeconds() = 0;
  // Milliseconds on the same monotonic clock; used for waits, progress timers and reports.
  virtual std::int64_t Milliseconds() = 0;
};

// Sleeps for real; counts on std::chrono::steady_clock.
class RealClock final : public Clock {
 public:
  void PauseMs(std::int32_t ms) override;
  std::int64_t WholeSeconds() override;
  std::int64_t Milliseconds() override;
};

// Never sleeps: a pause only advances the counter, so a six-second wait takes microseconds.
// Safe to use from several threads (the worker pauses while the controller reads the time).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t start_ms = 0) : now_ms_(start_ms) {}
  void PauseMs(std::int32_t ms) override;
  std::int64_t WholeSeconds() override;
  std::int64_t Milliseconds() override;
  // Moves time forward without a pause (a peer that takes its time, for example).
  void Advance(std::int64_t ms);

 private:
  std::atomic<std::int64_t> now_ms_;
};

}  // namespace vlx
