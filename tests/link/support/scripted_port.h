// A port library that plays a script of reads and records what is sent, for exchange tests
// and the exchange fuzz target. Each read takes the next scripted step: bytes (as many as the
// caller asked for; the rest stays for the next read), "nothing" (a read that returns at once
// with no byte), or a failure. A step may be due only from a point of the clock on: a read
// that waits (ReadCommWithin) then advances the fake clock to that point when its wait
// reaches it, as a real port wakes when the byte arrives. With an empty script a waiting
// read lets its whole wait pass and returns nothing, as a silent line does.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"

namespace vlx::test {

class ScriptedPort final : public PortLibrary {
 public:
  struct Step {
    std::vector<std::uint8_t> bytes;
    PortResult empty_result;          // returned when `bytes` is empty
    std::int64_t not_before_ms = -1;  // nothing is delivered before this time
  };

  explicit ScriptedPort(FakeClock& clock) : clock_(clock) {}

  void Deliver(std::vector<std::uint8_t> bytes, std::int64_t not_before_ms = -1) {
    steps_.push_back({std::move(bytes), PortResult::Ok(), not_before_ms});
  }
  void Nothing() { steps_.push_back({{}, PortResult::Ok(), -1}); }
  void Fail(PortResult failure = Vanished()) { steps_.push_back({{}, failure, -1}); }
  void FailAlways(PortResult failure = Vanished()) { fail_always_ = failure; }

  static PortResult Vanished() { return PortResult::Failed(PortFailure::kGone, EIO); }

  PortResult flush_transmit_result = PortResult::Ok();
  std::optional<PortResult> write_result_override;  // set: WriteComm returns this
  std::vector<std::vector<std::uint8_t>> written;
  std::vector<std::int32_t> flushes;
  int reads = 0;

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view, std::span<std::uint8_t, kPortTableSize>) override {
    return PortResult::Ok();
  }
  std::string DeviceName(std::int32_t) const override { return "scripted"; }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                      PortHandle& handle) override {
    handle = 7;
    return PortResult::Ok();
  }
  PortResult OpenDevice(std::string_view, std::int32_t, std::int32_t, std::int32_t, PortHandle& handle) override {
    handle = 7;
    return PortResult::Ok();
  }
  PortResult VexaUsbSerialEx_CloseComm(PortHandle) override { return PortResult::Ok(); }
  PortResult VexaUsbSerialEx_FlushComm(PortHandle, std::int32_t selector) override {
    flushes.push_back(selector);
    return selector == kFlushTransmit ? flush_transmit_result : PortResult::Ok();
  }
  PortResult VexaUsbSerialEx_WriteComm(PortHandle, std::span<const std::uint8_t> bytes) override {
    if (write_result_override) return *write_result_override;
    written.emplace_back(bytes.begin(), bytes.end());
    return PortResult::Ok(static_cast<std::int32_t>(bytes.size()));
  }
  PortResult VexaUsbSerialEx_ReadComm(PortHandle, std::span<std::uint8_t> buffer) override {
    return Take(buffer, 0);
  }
  PortResult ReadCommWithin(PortHandle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override {
    return Take(buffer, std::max<std::int64_t>(wait_ms, 0));
  }

 private:
  PortResult Take(std::span<std::uint8_t> buffer, std::int64_t wait_ms) {
    ++reads;
    if (fail_always_) return *fail_always_;
    const std::int64_t now = clock_.Milliseconds();
    if (steps_.empty()) {
      clock_.Advance(wait_ms);
      return PortResult::Ok();
    }
    Step& step = steps_.front();
    if (step.not_before_ms > now) {
      if (now + wait_ms < step.not_before_ms) {
        clock_.Advance(wait_ms);
        return PortResult::Ok();
      }
      clock_.Advance(step.not_before_ms - now);
    }
    if (step.bytes.empty()) {
      const PortResult r = step.empty_result;
      steps_.pop_front();
      return r;
    }
    const std::size_t n = std::min(buffer.size(), step.bytes.size());
    std::copy_n(step.bytes.begin(), n, buffer.begin());
    step.bytes.erase(step.bytes.begin(), step.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    if (step.bytes.empty()) steps_.pop_front();
    return PortResult::Ok(static_cast<std::int32_t>(n));
  }

  FakeClock& clock_;
  std::deque<Step> steps_;
  std::optional<PortResult> fail_always_;
};

// An answer frame with a correct sum: start byte, command, status, length, data, sum.
inline std::vector<std::uint8_t> Answer(std::uint8_t command, std::uint8_t status,
                                        std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> frame{0x01, command, status, static_cast<std::uint8_t>(data.size() & 0xFF),
                                  static_cast<std::uint8_t>(data.size() >> 8)};
  frame.insert(frame.end(), data.begin(), data.end());
  std::uint32_t sum = 0;
  for (auto b : frame) sum += b;
  frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
  return frame;
}

}  // namespace vlx::test
