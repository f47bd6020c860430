// Fakes for the update controller's tests: a host and a message routine that write every call
// into one ordered log, in-memory program files, and a small base unit that answers every
// request of an update run (with faults on request).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "link/port_library.h"
#include "update/controller_host.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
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

// Files held in memory, keyed by their full path.
class MemoryFiles final : public ProgramFiles {
 public:
  explicit MemoryFiles(std::u16string folder) : folder_(std::move(folder)) {}

  void Put(std::u16string_view name, std::vector<std::uint8_t> bytes) {
    files_[ProgramFilePath(folder_, name)] = std::move(bytes);
  }
  void Remove(std::u16string_view name) { files_.erase(ProgramFilePath(folder_, name)); }
  int reads = 0;

  std::u16string GetProgramFolder() const override { return folder_; }
  FileContents ReadFileExclusive(const std::u16string& path) override {
    ++reads;
    const auto it = files_.find(path);
    if (it == files_.end()) return {};
    return {FileReadStatus::kOk, it->second};
  }

 private:
  std::u16string folder_;
  std::map<std::u16string, std::vector<std::uint8_t>> files_;
};

// A base unit with its RF module, enough for the controller: it answers the serial number
// request, every request of the update sequence and the closing command, records the block
// requests, and plays the faults it is given.
class FakeUnitPorts final : public PortLibrary {
 public:
  // What the unit does with one request. kAnswer uses the given status byte on the base
  // unit's (outer) answer; kSilent sends nothing; kBadSum breaks the answer's sum.
  enum class Fault { kAnswer, kSilent, kBadSum };
  struct FaultRule {
    std::uint8_t command = 0;  // outer command, or the inner one of a pass-through request
    int occurrence = 0;        // 0: the first request with that command in this fake's life
    Fault fault = Fault::kAnswer;
    std::uint8_t status = kStatusAccepted;
  };

  std::int32_t check_result = 0;
  std::set<int> marked_ports{3};
  // Results of successive OpenComm calls, scan included; once used up every open gives 0.
  std::deque<std::int32_t> open_results;
  std::uint32_t serial_number = 0x40001234;  // region code 4: "EU"
  std::size_t serial_answer_size = 40;
  // Data bytes 2 and 3 of the answer to Get Boot Flg.
  std::uint8_t boot_flag_byte2 = 0;
  std::uint8_t boot_flag_byte3 = 0;
  std::vector<FaultRule> faults;

  // What happened, for the assertions.
  int check_calls = 0;
  int opens = 0;
  int open_now = 0;
  std::vector<int> opened_ports;
  std::vector<std::uint8_t> commands;     // outer commands, inner ones for pass-through
  std::vector<std::uint8_t> block_subs;   // sub bytes of the block requests, in order
  std::vector<std::uint8_t> verify_subs;  // sub bytes of the verify requests, in order

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view,
                                       std::span<std::uint8_t, kPortTableSize> table) override {
    std::lock_guard lock(mutex_);
    ++check_calls;
    for (const int port : marked_ports) table[static_cast<std::size_t>(port - 1)] = 1;
    return check_result == 0 ? PortResult::Ok() : PortResult::Failed(PortFailure::kScanFailed, EIO);
  }
  std::string DeviceName(std::int32_t port) const override { return "fake:" + std::to_string(port); }
  PortResult OpenDevice(std::string_view, std::int32_t, std::int32_t, std::int32_t, PortHandle&) override {
    return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t, std::int32_t, std::int32_t,
                                      PortHandle& handle) override {
    std::lock_guard lock(mutex_);
    ++opens;
    opened_ports.push_back(port);
    std::int32_t result = 0;
    if (!open_results.empty()) {
      result = open_results.front();
      open_results.pop_front();
    }
    // A positive result ("opened with a reservation") leaves nothing open in this fake, so
    // that a scan that rightly skips its close does not read as a leak.
    if (result == 0) {
      ++open_now;
      handle = static_cast<PortHandle>(100 + port);
      pending_.clear();
    }
    return result < 0 ? PortResult::Failed(PortFailure::kOther, EIO) : PortResult::Ok(result);
  }
  PortResult VexaUsbSerialEx_CloseComm(PortHandle) override {
    std::lock_guard lock(mutex_);
    if (open_now > 0) --open_now;
    return PortResult::Ok();
  }
  PortResult VexaUsbSerialEx_FlushComm(PortHandle, std::int32_t selector) override {
    std::lock_guard lock(mutex_);
    if (selector == kFlushReceive) pending_.clear();
    return PortResult::Ok();
  }
  PortResult VexaUsbSerialEx_WriteComm(PortHandle, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    Handle(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return PortResult::Ok(static_cast<std::int32_t>(bytes.size()));
  }
  PortResult VexaUsbSerialEx_ReadComm(PortHandle, std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(buffer.size(), pending_.size());
    std::copy_n(pending_.begin(), n, buffer.begin());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    return PortResult::Ok(static_cast<std::int32_t>(n));
  }
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t) override {
    return VexaUsbSerialEx_ReadComm(handle, buffer);
  }

  static std::vector<std::uint8_t> Frame(std::uint8_t command, std::uint8_t status,
                                         const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> frame;
    frame.reserve(kFrameOverhead + data.size());
    for (const std::uint8_t b : {kStartByte, command, status, static_cast<std::uint8_t>(data.size() & 0xFF),
                                 static_cast<std::uint8_t>(data.size() >> 8)}) {
      frame.push_back(b);
    }
    for (const std::uint8_t b : data) frame.push_back(b);
    AppendSum(frame);
    return frame;
  }

 private:
  const FaultRule* FaultFor(std::uint8_t command) {
    const int seen = seen_[command]++;
    for (const FaultRule& rule : faults) {
      if (rule.command == command && rule.occurrence == seen) return &rule;
    }
    return nullptr;
  }

  void Handle(const std::vector<std::uint8_t>& request) {
    if (request.size() < kFrameOverhead) return;
    const std::uint8_t command = request[1];
    std::vector<std::uint8_t> data;
    std::uint8_t key = command;
    if (command == kCommandPassThrough && request[2] == kSubPassThrough) {
      const std::vector<std::uint8_t> inner(request.begin() + 5, request.end() - 2);
      if (inner.size() < kFrameOverhead) return;
      key = inner[1];
      std::vector<std::uint8_t> inner_data;
      if (key == 0xD7) inner_data = {0, 0, boot_flag_byte2, boot_flag_byte3};
      if (key == 0xDA) block_subs.push_back(inner[2]);
      if (key == 0xDC) verify_subs.push_back(inner[2]);
      data = Frame(key, kStatusAccepted, inner_data);
    } else if (command == 0xEF) {
      data.assign(serial_answer_size, 0);
      if (serial_answer_size >= 36) {
        for (int i = 0; i < 4; ++i) data[32 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(serial_number >> (8 * i));
      }
    }
    commands.push_back(key);

    std::uint8_t status = kStatusAccepted;
    bool bad_sum = false;
    if (const FaultRule* rule = FaultFor(key)) {
      if (rule->fault == Fault::kSilent) return;
      bad_sum = rule->fault == Fault::kBadSum;
      status = rule->status;
    }
    std::vector<std::uint8_t> answer = Frame(command, status, data);
    if (bad_sum) answer.back() ^= 0x5A;
    pending_.insert(pending_.end(), answer.begin(), answer.end());
  }

  std::mutex mutex_;
  std::vector<std::uint8_t> pending_;
  std::map<std::uint8_t, int> seen_;
};

}  // namespace vlx::controller_test
