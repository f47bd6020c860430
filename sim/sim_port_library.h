// The port library over the simulated unit, in process: CheckPort marks the ports that carry
// a unit, WriteComm hands the bytes to the unit, ReadComm returns its answer. Time is taken
// from an injected clock: with line-speed emulation a byte becomes readable only when the
// line has carried it, and a read waits for it by pausing that clock, so a FakeClock keeps
// in-process tests fast while a RealClock gives true line timing.
//
// Reads behave like those of a serial port: a read waits for its first byte at most the line
// time of the count it asks for plus kReadMarginMs (or as long as ReadCommWithin is told),
// ends as soon as it has its count, and once bytes have come ends early when
// kInterByteGapMs pass without a new one. The unit sits on one port; further marked ports
// open but never answer (another unit that the updater must not talk to). A port whose open
// result is set to a failure refuses to open. Port N is the device "sim:N", which OpenDevice
// also takes.
//
// For tests of the programs around the engine it can also fail chosen opens (counted over
// the library's life, whatever the port) and hold a worker thread's write until the test
// lets it go, so that a test sees the program in the middle of a run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/clock.h"
#include "link/handle_table.h"
#include "link/port_library.h"
#include "sim/frame_decoder.h"
#include "sim/simulated_unit.h"

namespace vlx::sim {

inline constexpr std::int64_t kReadMarginMs = 200;
inline constexpr std::int64_t kInterByteGapMs = 500;
// A request whose next byte is this late is dropped as incomplete.
inline constexpr std::int64_t kRequestGapUs = 200'000;
inline constexpr std::int32_t kDefaultUnitPort = 3;

class SimPortLibrary final : public PortLibrary {
 public:
  SimPortLibrary(SimulatedUnit& unit, Clock& clock);

  // Ports (1..256) that CheckPort marks and that open; the unit answers on the first, unless
  // SetUnitPort names another. An empty list: no unit connected.
  void SetMarkedPorts(std::vector<std::int32_t> ports);
  void SetUnitPort(std::int32_t port) { unit_port_ = port; }
  // What OpenComm returns for `port` (a failure: refuses to open; success with a positive
  // value: opens but reports a reservation). Unset: a plain open.
  void SetOpenResult(std::int32_t port, PortResult result) { open_results_[port] = result; }
  // What CheckPort returns (a failure marks nothing).
  void SetCheckResult(PortResult result) { check_result_ = result; }
  // CheckPort marks nothing for any other USB identifier. Unset: every identifier matches.
  void SetExpectedUsbId(std::u16string usb_id) { expected_usb_id_ = std::move(usb_id); }
  // What a flush with selector 1 returns.
  void SetFlushResult(PortResult result) { flush_result_ = result; }
  // The `nth` open (OpenComm or OpenDevice, counted from 1 over this library's life) fails
  // with `result` before it reaches any port; FailOpensFrom: that one and every later one.
  void FailOpen(std::uint32_t nth, PortResult result);
  void FailOpensFrom(std::uint32_t nth, PortResult result);

  // Holds the `nth` write from now on (1: the next one) that a thread other than the caller
  // makes, until ReleaseWrite; the held thread waits before its bytes reach the line.
  // Destroying the library releases a held write.
  void HoldWrite(int nth = 1);
  // True while a write is being held.
  [[nodiscard]] bool HoldingWrite() const;
  void ReleaseWrite();
  ~SimPortLibrary() override;

  // "sim:N" for port N.
  static std::string DeviceNameOf(std::int32_t port);

  [[nodiscard]] std::int32_t unit_port() const;
  // Every WriteComm's bytes on the unit's port, in order.
  [[nodiscard]] std::vector<std::vector<std::uint8_t>> Writes() const;
  // Every reply the unit put on the line, in order (empty ones included).
  [[nodiscard]] std::vector<std::vector<std::uint8_t>> Replies() const;
  [[nodiscard]] std::uint32_t opens() const;
  // The port of every OpenComm, in order (refused ones included).
  [[nodiscard]] std::vector<std::int32_t> OpenedPorts() const;
  [[nodiscard]] std::uint32_t checks() const;

  // Every call but reads, in order, for tests of the order of opens, flushes and closes.
  struct Call {
    enum class Kind { kCheck, kOpen, kClose, kFlush, kWrite };
    Kind kind = Kind::kCheck;
    std::int32_t port = 0;     // open: the port asked for
    PortHandle handle = 0;     // open: the handle given (0 when refused); others: the one used
    std::int32_t value = 0;    // open: line speed; flush: selector; write: byte count
    std::int32_t rx_queue = 0, tx_queue = 0;  // open
    std::u16string usb_id;     // check: the identifier asked for
    bool table_zeroed = false;  // check: the table arrived all zero
    bool ok = true;            // what the call returned
  };
  [[nodiscard]] std::vector<Call> Calls() const;
  [[nodiscard]] std::uint32_t open_ports() const;
  [[nodiscard]] bool vanished() const;

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  std::string DeviceName(std::int32_t port) const override;
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override;
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override;

 private:
  struct LineByte {
    std::uint8_t value;
    std::int64_t at_us;  // when it has arrived at the PC
  };
  struct OpenPort {
    std::int32_t port = 0;
    bool unit = false;  // the modelled unit answers here
    std::int32_t line_speed = kLineSpeed;
  };

  std::int64_t NowUs() const;
  // A read that waits for its first byte up to `first_wait_us` (negative: the count's default).
  PortResult Read(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t first_wait_us);
  std::shared_ptr<const OpenPort> Find(PortHandle handle) const;
  PortResult OpenLocked(std::int32_t port, std::int32_t line_speed, PortHandle& handle);  // lock held
  void EndUnitSession(std::int64_t now_us);  // lock held

  SimulatedUnit& unit_;
  Clock& clock_;
  mutable std::mutex mutex_;

  std::vector<std::int32_t> marked_ports_{kDefaultUnitPort};
  std::optional<std::int32_t> unit_port_;
  std::map<std::int32_t, PortResult> open_results_;
  PortResult check_result_;
  std::optional<std::u16string> expected_usb_id_;
  PortResult flush_result_;

  std::map<std::uint32_t, PortResult> failing_opens_;
  std::optional<std::pair<std::uint32_t, PortResult>> failing_opens_from_;
  // Open failure set for the open just counted, if any (lock held).
  std::optional<PortResult> ChosenOpenFailure() const;

  // The write gate has a lock of its own: a held writer waits outside mutex_.
  mutable std::mutex gate_mutex_;
  std::condition_variable gate_released_;
  std::thread::id gate_owner_;
  int writes_to_hold_ = 0;  // 0: none armed
  bool holding_ = false;

  // Handles from 0x100, well apart from the port numbers.
  HandleTable<OpenPort> open_{0x100};
  std::uint32_t opens_ = 0;
  std::vector<std::int32_t> opened_ports_;
  std::vector<Call> calls_;
  std::uint32_t checks_ = 0;

  // The unit's side of its port.
  FrameDecoder decoder_;
  std::int64_t last_rx_us_ = 0;    // last request byte at the unit
  std::int64_t pc_line_free_us_ = 0;  // the PC's transmitter is busy until then
  std::int64_t unit_line_free_us_ = 0;  // the unit's transmitter is busy until then
  std::deque<LineByte> to_pc_;
  std::optional<std::int64_t> vanished_at_;
  std::vector<std::vector<std::uint8_t>> writes_;
  std::vector<std::vector<std::uint8_t>> replies_;
};

}  // namespace vlx::sim
