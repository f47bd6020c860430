// The part that both POSIX port libraries share: open ports kept under handles, and the
// five operations on them. A library adds how it finds ports (CheckPort) and which device
// path a port number stands for.
//
// Handles are small integers from 1 upwards, given out in turn and not reused while the
// library lives, so a stale handle never reaches another port. Any thread may use the
// library; the table is guarded by a mutex that is never held during I/O, so the worker
// and the dialog's thread can read and write different ports at once. A handle that names
// no open port gives kPortUnknownHandle (flush: 0), never undefined behaviour.
//
// What the open parameters and selectors mean here:
// - The two queue sizes (5120 each) are accepted and ignored: the kernel's tty buffers hold
//   the bytes, and a read gathers straight into the caller's buffer.
// - The line speed is any speed that termios has a constant for; another value fails the
//   open with kPortBadSpeed.
// - Flush selector 0 discards received bytes not read yet (tcflush TCIFLUSH); selector 1
//   drops written bytes not sent yet (TCOFLUSH). Nonzero when done, 0 when it failed, for an
//   unknown handle or for another selector.
// - Open returns 0 or a negative code; it never returns a positive value.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "link/port_library.h"
#include "platform/posix/serial_device.h"

namespace vlx::posix {

class SerialPortLibrary : public PortLibrary {
 public:
  std::int32_t VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                        std::int32_t tx_queue, std::int32_t line_speed,
                                        PortHandle& handle) final;
  // Gives up the port's exclusive use and closes it. A read or write that another thread
  // still runs on the same handle finishes first; the device closes after it.
  std::int32_t VexaUsbSerialEx_CloseComm(PortHandle handle) final;
  std::int32_t VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) final;
  std::int32_t VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) final;
  std::int32_t VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) final;

 protected:
  // Device path of `port`; empty when the library has no such port.
  virtual std::string DevicePath(std::int32_t port) const = 0;

 private:
  std::shared_ptr<SerialDevice> Find(PortHandle handle) const;

  mutable std::mutex mutex_;
  std::map<PortHandle, std::shared_ptr<SerialDevice>> open_;
  PortHandle next_handle_ = 1;
};

}  // namespace vlx::posix
