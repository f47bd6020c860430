// A port library for the engine's tests: records every call, and plays a peer that answers
// each written frame from a queue of scripted answers or, once the queue is empty, from a
// responder function. It can refuse opens, return positive opens, mark ports in CheckPort
// and return a nonzero CheckPort. Safe to drive from one thread at a time (the worker's).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"

namespace vlx::test {

class ScriptedPortLibrary final : public PortLibrary {
 public:
  // Bytes the peer sends back for a written frame; empty means it stays silent.
  using Responder = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t> written)>;

  // Every call in order, for checks on the order of opens, flushes, writes and closes.
  enum class CallKind { kCheckPort, kOpen, kClose, kFlush, kWrite, kRead };
  struct Call {
    CallKind kind;
    std::int32_t a = 0;  // open: port; close/flush/write/read: handle
    std::int32_t b = 0;  // open: result; flush: selector; write: byte count; read: result
  };
  struct OpenCall {
    std::int32_t port, rx_queue, tx_queue, line_speed, result;
  };
  struct FlushCall {
    PortHandle handle;
    std::int32_t selector;
  };

  // --- What the library answers -----------------------------------------------------------
  std::int32_t check_port_result = 0;
  std::set<int> marked_ports;                // port numbers (1..256) CheckPort marks
  std::map<int, std::int32_t> open_results;  // per port; others get default_open_result
  std::int32_t default_open_result = 0;
  std::int32_t flush_result = 1;            // 0: the flush fails
  std::optional<std::int32_t> write_result;  // set: WriteComm returns it and nothing is sent

  // With a clock, the time of every write is recorded in write_times_ms.
  Clock* clock = nullptr;

  // Answers for the next writes, one per write, in order; then the responder, if any.
  void QueueAnswer(std::vector<std::uint8_t> bytes) { queued_.push_back(std::move(bytes)); }
  void SetResponder(Responder responder) { responder_ = std::move(responder); }

  // The handle an open of `port` stores.
  static PortHandle HandleFor(std::int32_t port) { return 0x1000u + static_cast<PortHandle>(port); }

  // --- What was done ----------------------------------------------------------------------
  std::vector<Call> calls;
  std::vector<std::u16string> check_port_ids;
  std::vector<OpenCall> opens;
  std::vector<PortHandle> closes;
  std::vector<FlushCall> flushes;
  std::vector<std::vector<std::uint8_t>> writes;
  std::vector<std::int64_t> write_times_ms;
  // For each CheckPort call: whether the table arrived zeroed.
  std::vector<bool> check_port_table_zeroed;
  // Handles opened (result of 0 or more) and not closed since.
  std::multiset<PortHandle> open_now;

  // --- PortLibrary --------------------------------------------------------------------------
  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  std::string DeviceName(std::int32_t port) const override { return "scripted:" + std::to_string(port); }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override;
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override;

  // A signed result of the scripted kind as the library's result: negative is a failure.
  static PortResult AsResult(std::int32_t value);

 private:
  std::deque<std::vector<std::uint8_t>> queued_;
  Responder responder_;
  std::deque<std::uint8_t> pending_;  // what the peer has sent and nobody has read yet
};

}  // namespace vlx::test
