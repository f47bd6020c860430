#include "link/clock.h"

#include <chrono>
#include <thread>

namespace vlx {

void RealClock::PauseMs(std::int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t RealClock::WholeSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t RealClock::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FakeClock::PauseMs(std::int32_t ms) {
  if (ms > 0) now_ms_.fetch_add(ms);
}

std::int64_t FakeClock::WholeSeconds() { return now_ms_.load() / 1000; }

std::int64_t FakeClock::Milliseconds() { return now_ms_.load(); }

void FakeClock::Advance(std::int64_t ms) {
  if (ms > 0) now_ms_.fetch_add(ms);
}

}  // namespace vlx
