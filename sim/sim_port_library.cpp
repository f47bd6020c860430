/*
 * Implements the port library over one SimulatedUnit and an injected clock. The open calls and
 * CheckPort decide which ports exist and open. WriteComm runs the unit's port bytes through a
 * FrameDecoder, hands each event to the unit and queues each reply byte in to_pc_ with the time it
 * reaches the PC. Read counts the bytes due before its deadline, pauses the clock until then and
 * takes them. Port state sits under mutex_, which no call holds while it waits: the write gate has
 * its own lock, and Read unlocks before pausing.
 */
#include "sim/sim_port_library.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace vlx::sim {
namespace {

PortResult Refused() { return PortResult::Failed(PortFailure::kBusy, EBUSY); }
PortResult UnknownHandle() { return PortResult::Failed(PortFailure::kUnknownHandle, EBADF); }
PortResult Vanished() { return PortResult::Failed(PortFailure::kGone, EIO); }
constexpr std::string_view kDevicePrefix = "sim:";

}  // namespace

SimPortLibrary::SimPortLibrary(SimulatedUnit& unit, Clock& clock) : unit_(unit), clock_(clock) {}

SimPortLibrary::~SimPortLibrary() { ReleaseWrite(); }

void SimPortLibrary::FailOpen(std::uint32_t nth, PortResult result) {
  std::lock_guard lock(mutex_);
  failing_opens_[nth] = result;
}

void SimPortLibrary::FailOpensFrom(std::uint32_t nth, PortResult result) {
  std::lock_guard lock(mutex_);
  failing_opens_from_ = std::make_pair(nth, result);
}

std::optional<PortResult> SimPortLibrary::ChosenOpenFailure() const {
  // Runs after opens_ has counted the current open, so the first open looks up key 1; an exact
  // FailOpen entry wins over FailOpensFrom.
  const auto it = failing_opens_.find(opens_);
  if (it != failing_opens_.end()) return it->second;
  if (failing_opens_from_ && opens_ >= failing_opens_from_->first) return failing_opens_from_->second;
  return std::nullopt;
}

void SimPortLibrary::HoldWrite(int nth) {
  std::lock_guard lock(gate_mutex_);
  // The arming thread is exempt, so a test can keep writing while a worker's write is held.
  gate_owner_ = std::this_thread::get_id();
  writes_to_hold_ = nth;
}

bool SimPortLibrary::HoldingWrite() const {
  std::lock_guard lock(gate_mutex_);
  return holding_;
}

void SimPortLibrary::ReleaseWrite() {
  {
    std::lock_guard lock(gate_mutex_);
    writes_to_hold_ = 0;
    holding_ = false;
  }
  gate_released_.notify_all();
}

void SimPortLibrary::SetMarkedPorts(std::vector<std::int32_t> ports) {
  std::lock_guard lock(mutex_);
  marked_ports_ = std::move(ports);
}

std::int32_t SimPortLibrary::unit_port() const {
  // Gives 0 when nothing is marked, a port that cannot open, since only marked ports do.
  if (unit_port_) return *unit_port_;
  return marked_ports_.empty() ? 0 : marked_ports_.front();
}

std::vector<std::vector<std::uint8_t>> SimPortLibrary::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<std::vector<std::uint8_t>> SimPortLibrary::Replies() const {
  std::lock_guard lock(mutex_);
  return replies_;
}

std::uint32_t SimPortLibrary::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::vector<std::int32_t> SimPortLibrary::OpenedPorts() const {
  std::lock_guard lock(mutex_);
  return opened_ports_;
}

std::vector<SimPortLibrary::Call> SimPortLibrary::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::uint32_t SimPortLibrary::checks() const {
  std::lock_guard lock(mutex_);
  return checks_;
}

std::uint32_t SimPortLibrary::open_ports() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::uint32_t>(open_.size());
}

bool SimPortLibrary::vanished() const {
  std::lock_guard lock(mutex_);
  return vanished_at_.has_value();
}

std::int64_t SimPortLibrary::NowUs() const { return clock_.Milliseconds() * 1000; }

std::shared_ptr<const SimPortLibrary::OpenPort> SimPortLibrary::Find(PortHandle handle) const {
  return open_.Find(handle);
}

void SimPortLibrary::EndUnitSession(std::int64_t now_us) {
  // A request cut off mid-frame is reported to the unit as incomplete before its session ends.
  if (decoder_.InFrame()) unit_.NoteIncomplete(decoder_.DropPartial(), now_us);
  unit_.EndSession(now_us);
}

PortResult SimPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                     std::span<std::uint8_t, kPortTableSize> table) {
  std::lock_guard lock(mutex_);
  ++checks_;
  Call call;
  call.usb_id = std::u16string(usb_id);
  // Every check is logged, failing ones too, along with whether the caller passed a cleared table.
  call.table_zeroed = std::all_of(table.begin(), table.end(), [](std::uint8_t b) { return b == 0; });
  call.ok = check_result_.ok();
  calls_.push_back(std::move(call));
  if (!check_result_.ok()) return check_result_;
  if (expected_usb_id_ && *expected_usb_id_ != usb_id) return PortResult::Ok();
  for (const std::int32_t port : marked_ports_) {
    if (port >= 1 && port <= kPortTableSize) table[static_cast<std::size_t>(port - 1)] = 1;
  }
  return PortResult::Ok();
}

std::string SimPortLibrary::DeviceNameOf(std::int32_t port) {
  return std::string(kDevicePrefix) + std::to_string(port);
}

std::string SimPortLibrary::DeviceName(std::int32_t port) const {
  return port >= 1 && port <= kPortTableSize ? DeviceNameOf(port) : std::string();
}

PortResult SimPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) {
  std::int32_t port = 0;
  const char* digits = device.data() + kDevicePrefix.size();
  const char* end = device.data() + device.size();
  // starts_with is tested first, so digits is read only behind the prefix; "sim:3x" fails because
  // parsing stops at 'x'.
  if (!device.starts_with(kDevicePrefix) || std::from_chars(digits, end, port).ptr != end) {
    std::lock_guard lock(mutex_);
    // A malformed name still counts as an open and is logged, keeping FailOpen numbering in step,
    // but it is not added to OpenedPorts.
    ++opens_;
    Call call;
    call.kind = Call::Kind::kOpen;
    call.value = line_speed;
    call.rx_queue = rx_queue;
    call.tx_queue = tx_queue;
    call.ok = false;
    calls_.push_back(std::move(call));
    if (const std::optional<PortResult> chosen = ChosenOpenFailure()) return *chosen;
    return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  }
  return VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
}

PortResult SimPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                    std::int32_t tx_queue, std::int32_t line_speed,
                                                    PortHandle& handle) {
  std::lock_guard lock(mutex_);
  // Counted before OpenLocked, so ChosenOpenFailure sees this open's number.
  ++opens_;
  opened_ports_.push_back(port);
  PortHandle given = 0;
  const PortResult result = OpenLocked(port, line_speed, given);
  if (result.ok()) handle = given;
  Call call;
  call.kind = Call::Kind::kOpen;
  call.port = port;
  call.handle = result.ok() ? given : 0;
  call.value = line_speed;
  call.rx_queue = rx_queue;
  call.tx_queue = tx_queue;
  call.ok = result.ok();
  calls_.push_back(std::move(call));
  return result;
}

PortResult SimPortLibrary::OpenLocked(std::int32_t port, std::int32_t line_speed, PortHandle& handle) {
  // Checks run in this order: chosen failure, line speed, marked port, the port's set result, then
  // one connection at a time on the unit's port.
  if (const std::optional<PortResult> chosen = ChosenOpenFailure()) return *chosen;
  if (line_speed <= 0) return PortResult::Failed(PortFailure::kBadSpeed, EINVAL);
  if (std::find(marked_ports_.begin(), marked_ports_.end(), port) == marked_ports_.end()) {
    return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  }
  const auto result_it = open_results_.find(port);
  const PortResult result = result_it == open_results_.end() ? PortResult::Ok() : result_it->second;
  if (!result.ok()) return result;

  const bool is_unit = port == unit_port();
  if (is_unit) {
    // One connection at a time, as with a real serial port.
    if (open_.Any([](const OpenPort& p) { return p.unit; })) return Refused();
    // A fresh connection: a unit that vanished is back, and nothing stale waits to be read.
    vanished_at_.reset();
    // Reply bytes and a half-received request left by the previous connection are dropped, the
    // request without being reported to the unit.
    to_pc_.clear();
    decoder_.DropPartial();
  }
  handle = open_.Add(std::make_shared<OpenPort>(OpenPort{port, is_unit, line_speed}));
  return result;
}

PortResult SimPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<const OpenPort> port = Find(handle);
  calls_.push_back(Call{Call::Kind::kClose, 0, handle, 0, 0, 0, {}, false, port != nullptr});
  if (port == nullptr) return UnknownHandle();
  // A unit that vanished already ended its session at that point, so closing it only drops the
  // handle.
  if (port->unit && !vanished_at_) EndUnitSession(NowUs());
  open_.Remove(handle);
  return PortResult::Ok();
}

PortResult SimPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<const OpenPort> port = Find(handle);
  calls_.push_back(Call{Call::Kind::kFlush, 0, handle, selector, 0, 0, {}, false, port != nullptr});
  if (port == nullptr) return UnknownHandle();
  // Drops only bytes that have reached the PC by now; bytes still on the line stay and arrive
  // later.
  if (selector == kFlushReceive) {
    const std::int64_t now = NowUs();
    while (!to_pc_.empty() && to_pc_.front().at_us <= now) to_pc_.pop_front();
    return PortResult::Ok();
  }
  if (selector == kFlushTransmit) return flush_result_;
  return PortResult::Failed(PortFailure::kOther, EINVAL);
}

PortResult SimPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                     std::span<const std::uint8_t> bytes) {
  {
    std::unique_lock gate(gate_mutex_);
    // Only another thread's write counts down, and only the one that reaches zero waits, without
    // mutex_, so the test can still query the library.
    if (writes_to_hold_ > 0 && std::this_thread::get_id() != gate_owner_ && --writes_to_hold_ == 0) {
      holding_ = true;
      gate_released_.wait(gate, [this] { return !holding_; });
    }
  }
  std::lock_guard lock(mutex_);
  const std::shared_ptr<const OpenPort> port = Find(handle);
  const auto count = static_cast<std::int32_t>(bytes.size());
  calls_.push_back(Call{Call::Kind::kWrite, 0, handle, count, 0, 0, {}, false, port != nullptr});
  if (port == nullptr) return UnknownHandle();
  if (!port->unit) return PortResult::Ok(count);  // a unit that never answers
  if (vanished_at_) return Vanished();
  writes_.emplace_back(bytes.begin(), bytes.end());

  const LineTiming& timing = unit_.timing();
  const std::int64_t start = std::max(NowUs(), pc_line_free_us_);
  // Example: with the last request byte at 1,000,000 us and this write starting at 1,300,000 us,
  // the gap exceeds 200,000 us, so the partial frame is reported incomplete as of 1,200,000 us.
  if (decoder_.InFrame() && start - last_rx_us_ > kRequestGapUs) {
    unit_.NoteIncomplete(decoder_.DropPartial(), last_rx_us_ + kRequestGapUs);
  }
  pc_line_free_us_ = start + timing.BytesUs(bytes.size());
  last_rx_us_ = pc_line_free_us_;

  for (const DecoderEvent& event : decoder_.Feed(bytes)) {
    // An event is timed at the write's start plus the line time up to its last byte; one whose
    // last byte came in an earlier write gets the start itself.
    const std::int64_t at = start + timing.BytesUs(event.end);
    Reply reply = unit_.OnEvent(event, at);
    // Noise reaches the unit but puts nothing on the line or in Replies.
    if (event.kind == DecoderEvent::Kind::kNoise) continue;
    replies_.push_back(reply.bytes);
    // The unit sends one reply at a time: a reply starts after its delay and after the previous
    // reply's last byte.
    const std::int64_t first = std::max(at + reply.delay_us, unit_line_free_us_);
    for (std::size_t j = 0; j < reply.bytes.size(); ++j) {
      // Byte j is due once its whole character has crossed, j + 1 byte times after the reply
      // starts; with emulation off, all are due at first.
      to_pc_.push_back({reply.bytes[j], first + timing.BytesUs(j + 1)});
    }
    unit_line_free_us_ = first + timing.BytesUs(reply.bytes.size());
    if (reply.vanish) {
      // From now on writes fail as vanished, while reads drain the bytes already queued and fail
      // once the queue is empty.
      vanished_at_ = unit_line_free_us_;
      EndUnitSession(unit_line_free_us_);
      break;  // whatever else came in never reaches a unit that is gone
    }
  }
  return PortResult::Ok(count);
}

PortResult SimPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  return Read(handle, buffer, -1);
}

PortResult SimPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                          std::int64_t wait_ms) {
  // A negative wait counts as 0: only a byte that has already arrived can start the read, though
  // once one has, the rest gather as usual.
  return Read(handle, buffer, std::max<std::int64_t>(wait_ms, 0) * 1000);
}

PortResult SimPortLibrary::Read(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t first_wait_us) {
  std::size_t count = 0;
  std::int64_t until = 0;
  {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<const OpenPort> port = Find(handle);
    if (port == nullptr) return UnknownHandle();
    if (buffer.empty()) return PortResult::Ok();
    if (to_pc_.empty() && vanished_at_) return Vanished();

    // Take bytes while each comes before the read's deadline and, after the first, within
    // the inter-byte gap of the one before. The first byte may come as late as the wait
    // allows; from it on, the count's line time and margin bound the rest.
    const std::int64_t now = NowUs();
    // Example: a 16-byte read at 19200 baud, about 521 us a byte, gathers for 200,000 + 8,333 =
    // 208,333 us; line_speed is positive because OpenLocked refuses any other.
    const std::int64_t gather_us = kReadMarginMs * 1000 + static_cast<std::int64_t>(buffer.size()) *
                                                              sim::kBitsPerByte * 1'000'000 /
                                                              port->line_speed;
    std::int64_t deadline = now + (first_wait_us < 0 ? gather_us : first_wait_us);
    std::int64_t last = now;
    // On another port nothing is counted, so the read waits out its deadline and returns 0.
    if (port->unit) {
      for (const LineByte& b : to_pc_) {
        if (count == buffer.size() || b.at_us > deadline) break;
        if (count > 0 && b.at_us > last + kInterByteGapMs * 1000) break;
        // The first byte moves the deadline to its arrival plus the gather time, so a short wait
        // for the first byte does not cut off the bytes after it.
        if (count == 0) deadline = std::max(deadline, b.at_us + gather_us);
        last = std::max(last, b.at_us);
        ++count;
      }
    }
    // Short of its count, a read ends at its deadline or one gap after the last byte.
    if (count == buffer.size()) {
      until = last;
    } else {
      until = count == 0 ? deadline : std::min(deadline, last + kInterByteGapMs * 1000);
    }
  }
  const std::int64_t wait_us = until - NowUs();
  // Rounded up to whole milliseconds, so the clock never stops short of the last byte.
  if (wait_us > 0) clock_.PauseMs(static_cast<std::int32_t>((wait_us + 999) / 1000));

  std::lock_guard lock(mutex_);
  if (Find(handle) == nullptr) return UnknownHandle();
  std::size_t taken = 0;
  // Takes at most the counted bytes; a receive flush during the pause can leave fewer.
  while (taken < count && !to_pc_.empty()) {
    buffer[taken++] = to_pc_.front().value;
    to_pc_.pop_front();
  }
  return PortResult::Ok(static_cast<std::int32_t>(taken));
}

}  // namespace vlx::sim
