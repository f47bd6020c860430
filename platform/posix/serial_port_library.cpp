#include "platform/posix/serial_port_library.h"

#include "platform/posix/port_results.h"

namespace vlx::posix {

std::int32_t SerialPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t /*rx_queue*/,
                                                         std::int32_t /*tx_queue*/,
                                                         std::int32_t line_speed, PortHandle& handle) {
  const std::string path = DevicePath(port);
  if (path.empty()) return kPortNoSuchPort;
  std::unique_ptr<SerialDevice> device;
  if (const std::int32_t r = SerialDevice::Open(path, line_speed, device); r != 0) return r;

  const std::lock_guard lock(mutex_);
  // Handle 0 is never given out, and a handle still open is skipped after a wrap-around.
  while (next_handle_ == 0 || open_.contains(next_handle_)) ++next_handle_;
  handle = next_handle_++;
  open_.emplace(handle, std::move(device));
  return 0;
}

std::int32_t SerialPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  std::shared_ptr<SerialDevice> device;
  {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(handle);
    if (found == open_.end()) return kPortUnknownHandle;
    device = std::move(found->second);
    open_.erase(found);
  }
  // The device closes here, outside the lock, unless a read on another thread still holds it.
  return 0;
}

std::int32_t SerialPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const std::shared_ptr<SerialDevice> device = Find(handle);
  return device && device->Flush(selector) ? 1 : 0;
}

std::int32_t SerialPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                          std::span<const std::uint8_t> bytes) {
  const std::shared_ptr<SerialDevice> device = Find(handle);
  return device ? device->Write(bytes) : kPortUnknownHandle;
}

std::int32_t SerialPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::shared_ptr<SerialDevice> device = Find(handle);
  return device ? device->Read(buffer) : kPortUnknownHandle;
}

std::shared_ptr<SerialDevice> SerialPortLibrary::Find(PortHandle handle) const {
  const std::lock_guard lock(mutex_);
  const auto found = open_.find(handle);
  return found != open_.end() ? found->second : nullptr;
}

}  // namespace vlx::posix
