// Fakes for the update controller's tests: a host and a message routine that write every call
// into one ordered log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "update/controller_host.h"
#include "update/operator_messages.h"
#include "update/string_ids.h"
#include "support/recording_messages.h"

namespace vlx::controller_test {

inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[++i]) - 0xDC00);
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// One ordered log of what the window and the message routine were asked to do. Entries read
// "pos:N", "status:TEXT", "enable:ID:0|1", "timer-start:ID:MS", "timer-stop:ID",
// "box:TYPE:TEXT". Written from the controller's thread and (boxes) from the worker.
class CallLog {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The controller's window. Timer ticks come from DispatchPendingMessages once 1000 ms have
// passed on the clock; positions set by a tick go to `tick_positions`, not to the log, since
// how many ticks a run sees depends on how the two threads interleave.
class RecordingHost final : public ControllerHost {
 public:
  RecordingHost(CallLog& log, Clock& clock) : log_(log), clock_(clock) {}

  std::function<void(std::uint32_t)> on_timer;
  std::vector<int> tick_positions;
  int dispatch_calls = 0;
  bool timer_active = false;

  void SetProgressPos(int position) override {
    if (in_tick_) {
      tick_positions.push_back(position);
    } else {
      log_.Add("pos:" + std::to_string(position));
    }
  }
  void SetStatusText(std::u16string_view text) override { log_.Add("status:" + Utf8(text)); }
  void EnableControl(int control_id, bool enable) override {
    log_.Add("enable:" + std::to_string(control_id) + (enable ? ":1" : ":0"));
  }
  void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) override {
    timer_active = true;
    last_tick_ms_ = clock_.Milliseconds();
    log_.Add("timer-start:" + std::to_string(timer_id) + ":" + std::to_string(period_ms));
  }
  void StopTimer(std::uint32_t timer_id) override {
    timer_active = false;
    log_.Add("timer-stop:" + std::to_string(timer_id));
  }
  void DispatchPendingMessages() override {
    ++dispatch_calls;
    if (!timer_active || !on_timer) return;
    if (clock_.Milliseconds() - last_tick_ms_ < kProgressTimerPeriodMs) return;
    last_tick_ms_ = clock_.Milliseconds();
    in_tick_ = true;
    on_timer(kProgressTimerId);
    in_tick_ = false;
  }

 private:
  CallLog& log_;
  Clock& clock_;
  std::int64_t last_tick_ms_ = 0;
  bool in_tick_ = false;
};

// The program's own string table and a box routine that logs and answers OK.
class TableMessages final : public OperatorMessages {
 public:
  explicit TableMessages(CallLog& log) : log_(log), strings_(test::ProgramStrings()) {}

  std::u16string LoadResString(std::uint32_t id) const override {
    const auto it = strings_.find(id);
    return it == strings_.end() ? std::u16string() : it->second;
  }
  std::int32_t MessageBox(std::u16string_view text, std::uint32_t type) override {
    log_.Add("box:" + std::to_string(type) + ":" + Utf8(text));
    return IDOK;
  }

 private:
  CallLog& log_;
  std::map<std::uint32_t, std::u16string> strings_;
};

}  // namespace vlx::controller_test
