// The update controller's window on the page: the progress bar, the status line and the
// buttons are the page's (page_imports.js). The browser runs its own events whenever the
// engine waits, so there is nothing to dispatch; the progress timer is a browser timer whose
// ticks come back through vlx_web_timer_tick, while the engine is suspended in a wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "update/controller_host.h"

namespace vlx::web {

class PageControllerHost final : public ControllerHost {
 public:
  // The page has one host: it receives the ticks of the browser timers it starts. `on_timer`
  // gets each tick's timer id.
  explicit PageControllerHost(std::function<void(std::uint32_t)> on_timer);
  ~PageControllerHost() override;
  PageControllerHost(const PageControllerHost&) = delete;
  PageControllerHost& operator=(const PageControllerHost&) = delete;

  void SetProgressPos(int position) override;
  void SetStatusText(std::u16string_view text) override;
  void EnableControl(int control_id, bool enable) override;
  void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) override;
  void StopTimer(std::uint32_t timer_id) override;
  void DispatchPendingMessages() override {}

  void Tick(std::uint32_t timer_id) const;

 private:
  std::function<void(std::uint32_t)> on_timer_;
};

}  // namespace vlx::web
