// A port library that plays a script of reads and records what is sent, for exchange tests
// and the exchange fuzz target. Each ReadComm call takes the next scripted step: bytes (as
// many as the caller asked for; the rest stays for the next call), "nothing" (returns 0), or
// a failure value. When the script is empty every read returns 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"

namespace vlx::test {

class ScriptedPort final : public PortLibrary {
 public:
  struct Step {
    std::vector<std::uint8_t> bytes;
    std::int32_t empty_result = 0;  // returned when `bytes` is empty
    std::int64_t not_before_ms = -1;  // with a clock: nothing is delivered before this time
  };

  explicit ScriptedPort(Clock* clock = nullptr) : clock_(clock) {}

  void Deliver(std::vector<std::uint8_t> bytes, std::int64_t not_before_ms = -1) {
    steps_.push_back({std::move(bytes), 0, not_before_ms});
  }
  void Nothing() { steps_.push_back({{}, 0, -1}); }
  void Fail(std::int32_t value) { steps_.push_back({{}, value, -1}); }
  void FailAlways(std::int32_t value) { fail_always_ = value; }

  std::int32_t flush_transmit_result = 1;
  std::int32_t write_result_override = 0;  // nonzero: WriteComm returns this
  std::vector<std::vector<std::uint8_t>> written;
  std::vector<std::int32_t> flushes;
  int reads = 0;

  std::int32_t VexaUsbSerialEx_CheckPort(std::u16string_view,
                                         std::span<std::uint8_t, kPortTableSize>) override {
    return 0;
  }
  std::int32_t VexaUsbSerialEx_OpenComm(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        PortHandle& handle) override {
    handle = 7;
    return 0;
  }
  std::int32_t VexaUsbSerialEx_CloseComm(PortHandle) override { return 0; }
  std::int32_t VexaUsbSerialEx_FlushComm(PortHandle, std::int32_t selector) override {
    flushes.push_back(selector);
    return selector == kFlushTransmit ? flush_transmit_result : 1;
  }
  std::int32_t VexaUsbSerialEx_WriteComm(PortHandle, std::span<const std::uint8_t> bytes) override {
    if (write_result_override != 0) return write_result_override;
    written.emplace_back(bytes.begin(), bytes.end());
    return static_cast<std::int32_t>(bytes.size());
  }
  std::int32_t VexaUsbSerialEx_ReadComm(PortHandle, std::span<std::uint8_t> buffer) override {
    ++reads;
    if (fail_always_ != 0) return fail_always_;
    if (steps_.empty()) return 0;
    Step& step = steps_.front();
    if (step.not_before_ms >= 0 && clock_ != nullptr && clock_->Milliseconds() < step.not_before_ms) {
      return 0;
    }
    if (step.bytes.empty()) {
      const std::int32_t r = step.empty_result;
      steps_.pop_front();
      return r;
    }
    const std::size_t n = std::min(buffer.size(), step.bytes.size());
    std::copy_n(step.bytes.begin(), n, buffer.begin());
    step.bytes.erase(step.bytes.begin(), step.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    if (step.bytes.empty()) steps_.pop_front();
    return static_cast<std::int32_t>(n);
  }

 private:
  Clock* clock_;
  std::deque<Step> steps_;
  std::int32_t fail_always_ = 0;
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
