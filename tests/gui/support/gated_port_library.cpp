/*
 * Passes every port call on to an inner library, but can fail opens from a chosen count and can
 * park one write from a thread other than the creator's until Release. One mutex guards the
 * counters and the hold flag, and a condition variable wakes the parked writer.
 */
#include "support/gated_port_library.h"

#include <cerrno>

namespace vlx::gui_test {

// The creating thread's id is fixed here, and writes from that thread are never held.
GatedPortLibrary::GatedPortLibrary(PortLibrary& inner)
    : inner_(inner), owner_thread_(std::this_thread::get_id()) {}

// Releasing in the destructor keeps a parked worker from staying blocked on a gate that no longer
// exists.
GatedPortLibrary::~GatedPortLibrary() { Release(); }

void GatedPortLibrary::Arm(int nth) {
  const std::lock_guard lock(mutex_);
  writes_to_hold_ = nth;
}

void GatedPortLibrary::FailOpensFrom(int nth) {
  const std::lock_guard lock(mutex_);
  fail_opens_from_ = nth;
}

bool GatedPortLibrary::Holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

void GatedPortLibrary::Release() {
  {
    const std::lock_guard lock(mutex_);
    writes_to_hold_ = 0;
    holding_ = false;
  }
  // The flag is cleared under the lock and the waiters are woken after it is dropped.
  released_.notify_all();
}

PortResult GatedPortLibrary::VexaUsbSerialEx_CheckPort(
    std::u16string_view usb_id, std::span<std::uint8_t, kPortTableSize> table) {
  return inner_.VexaUsbSerialEx_CheckPort(usb_id, table);
}

PortResult GatedPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                        std::int32_t tx_queue,
                                                        std::int32_t line_speed,
                                                        PortHandle& handle) {
  {
    const std::lock_guard lock(mutex_);
    ++opens_;
    // Opens are counted before the check, across all threads; FailOpensFrom(2) lets the first open
    // through and answers the second and every later one with kBusy and EBUSY without reaching the
    // inner library, while 0 disables failing.
    if (fail_opens_from_ > 0 && opens_ >= fail_opens_from_) return PortResult::Failed(PortFailure::kBusy, EBUSY);
  }
  return inner_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
}

PortResult GatedPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                        std::int32_t line_speed, PortHandle& handle) {
  return inner_.OpenDevice(device, rx_queue, tx_queue, line_speed, handle);
}

PortResult GatedPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  return inner_.VexaUsbSerialEx_CloseComm(handle);
}

PortResult GatedPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  return inner_.VexaUsbSerialEx_FlushComm(handle, selector);
}

PortResult GatedPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                         std::span<const std::uint8_t> bytes) {
  if (std::this_thread::get_id() != owner_thread_) {
    std::unique_lock lock(mutex_);
    // The counter only moves while armed: after Arm(2) the first worker write takes it from 2 to 1
    // and passes, the second takes it to 0 and parks, and later writes pass because it stays 0.
    if (writes_to_hold_ > 0 && --writes_to_hold_ == 0) {
      holding_ = true;
      // The predicate guards against spurious wakeups; only Release clears holding_.
      released_.wait(lock, [this] { return !holding_; });
    }
  }
  return inner_.VexaUsbSerialEx_WriteComm(handle, bytes);
}

PortResult GatedPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle,
                                                        std::span<std::uint8_t> buffer) {
  return inner_.VexaUsbSerialEx_ReadComm(handle, buffer);
}

PortResult GatedPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                            std::int64_t wait_ms) {
  return inner_.ReadCommWithin(handle, buffer, wait_ms);
}

}  // namespace vlx::gui_test
