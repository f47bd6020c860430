// How every runner (the dialog's controller, a batch, the production station) puts one unit's
// run on a thread of its own. Everything the work reads must be written before the call:
// starting the thread publishes it.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace vlx {

// What a runner does when the system gives it no thread.
enum class WithoutThread : std::uint8_t {
  kRunHere,  // the work runs on the calling thread and has ended when the call returns
  kLeave,    // the work does not run; the runner tries again later
};

// Starts `work` on `thread` (which must not be joinable). True when the work runs or has run
// (on the calling thread, for kRunHere); false when it was left undone (kLeave).
bool StartUnitThread(std::thread& thread, const std::function<void()>& work, WithoutThread without);

}  // namespace vlx
