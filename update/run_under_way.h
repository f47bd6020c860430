// Whether an update sequence is under way in this process. While one is, a request to stop
// must wait for it: cut short, it would leave the RF module in flash-write mode. At any other
// time (reading files, --check, the search, the report) a stop may end the program at once.
//
// A process-wide count, because a signal handler reads it: a lock-free atomic, and nothing
// here allocates or locks.
#pragma once

namespace vlx {

// Counts itself as a run under way for as long as it lives.
class RunUnderWay {
 public:
  RunUnderWay() noexcept;
  ~RunUnderWay();
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;
};

// True while any RunUnderWay lives, on any thread. Async-signal-safe.
bool AnyRunUnderWay() noexcept;

}  // namespace vlx
