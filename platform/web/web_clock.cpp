/*
 * Implements the clock with Emscripten's time and suspending sleep.
 */
#include "platform/web/web_clock.h"

#include <emscripten.h>

namespace vlx::web {

// A pause of zero or less returns without yielding.
void WebClock::PauseMs(std::int32_t ms) {
  if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
}

std::int64_t WebClock::WholeSeconds() { return Milliseconds() / 1000; }

std::int64_t WebClock::Milliseconds() { return static_cast<std::int64_t>(emscripten_get_now()); }

}  // namespace vlx::web
