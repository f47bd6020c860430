/*
 * Forwards the update controller's progress, status, enable and timer calls to JavaScript imports.
 * Browser timer ticks come back through a file-level pointer to the most recently constructed
 * host, which hands each timer id to its on_timer callback.
 */
#include "platform/web/page_controller_host.h"

#include <emscripten.h>

#include <algorithm>

namespace vlx::web {
namespace {

// The host that receives the browser timers' ticks; the page makes one.
const PageControllerHost* tick_receiver = nullptr;

}  // namespace

extern "C" {
void vlx_web_progress(int position);
void vlx_web_status(const char16_t* text, int length);
void vlx_web_enable(int control_id, int enable);
void vlx_web_timer_start(std::uint32_t timer_id, std::uint32_t period_ms);
void vlx_web_timer_stop(std::uint32_t timer_id);

// Called by page_imports.js for each tick of a timer the host started.
EMSCRIPTEN_KEEPALIVE void vlx_web_timer_tick(std::uint32_t timer_id) {
  // A tick that arrives while no host is alive is dropped.
  if (tick_receiver != nullptr) tick_receiver->Tick(timer_id);
}
}

PageControllerHost::PageControllerHost(std::function<void(std::uint32_t)> on_timer)
    : on_timer_(std::move(on_timer)) {
  // A later host takes over from an earlier one as the tick receiver.
  tick_receiver = this;
}

PageControllerHost::~PageControllerHost() {
  // The pointer is cleared only while it still points here, so destroying an older host does not
  // cut off a newer one.
  if (tick_receiver == this) tick_receiver = nullptr;
}

// The position is clamped to 0..100; for example, 150 sends 100.
void PageControllerHost::SetProgressPos(int position) { vlx_web_progress(std::clamp(position, 0, 100)); }

void PageControllerHost::SetStatusText(std::u16string_view text) {
  // The text goes as a pointer plus a UTF-16 unit count and is not null-terminated.
  vlx_web_status(text.data(), static_cast<int>(text.size()));
}

void PageControllerHost::EnableControl(int control_id, bool enable) { vlx_web_enable(control_id, enable ? 1 : 0); }

void PageControllerHost::StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  vlx_web_timer_start(timer_id, period_ms);
}

void PageControllerHost::StopTimer(std::uint32_t timer_id) { vlx_web_timer_stop(timer_id); }

void PageControllerHost::Tick(std::uint32_t timer_id) const {
  if (on_timer_) on_timer_(timer_id);
}

}  // namespace vlx::web
