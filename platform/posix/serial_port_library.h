// The serial ports of a POSIX system under handles, and the operations on them. A library
// built on it adds how it finds ports (CheckPort) and which device a port number stands for
// (DeviceName); a device named by its path opens through OpenDevice whatever the search found.
//
// Handles come from a HandleTable (link/handle_table.h): from 1 upwards, not reused while the
// library lives. Any thread may use the library; the table's lock is never held during I/O,
// so the worker and the dialog's thread can read and write different ports at once. A handle
// that names no open port gives kUnknownHandle, never undefined behaviour.
//
// What the open parameters and selectors mean here:
// - The two queue sizes (5120 each) are accepted and ignored: the kernel's tty buffers hold
//   the bytes, and a read gathers straight into the caller's buffer.
// - The line speed is any speed that termios has a constant for; another value fails the
//   open with kBadSpeed.
// - Flush selector 0 discards received bytes not read yet (tcflush TCIFLUSH); selector 1
//   drops written bytes not sent yet (TCOFLUSH). Another selector fails with kOther.
// - Open never reports a reservation (its value is always 0).
// - Every failure carries errno (serial_device.h says which failure means what).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/handle_table.h"
#include "link/port_library.h"
#include "platform/posix/serial_device.h"

namespace vlx::posix {

class SerialPortLibrary : public PortLibrary {
 public:
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) final;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) final;
  // Gives up the port's exclusive use and closes it. A read or write that another thread
  // still runs on the same handle finishes first; the device closes after it.
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) final;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) final;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) final;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) final;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) final;

 private:
  HandleTable<SerialDevice> open_;
};

}  // namespace vlx::posix
