#include "platform/posix/serial_port_library.h"

#include <cerrno>

namespace vlx::posix {
namespace {

PortResult UnknownHandle() { return PortResult::Failed(PortFailure::kUnknownHandle, EBADF); }

}  // namespace

PortResult SerialPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                       std::int32_t tx_queue, std::int32_t line_speed,
                                                       PortHandle& handle) {
  const std::string path = DeviceName(port);
  if (path.empty()) return PortResult::Failed(PortFailure::kNoSuchPort, ENODEV);
  return OpenDevice(path, rx_queue, tx_queue, line_speed, handle);
}

PortResult SerialPortLibrary::OpenDevice(std::string_view device_path, std::int32_t /*rx_queue*/,
                                         std::int32_t /*tx_queue*/, std::int32_t line_speed,
                                         PortHandle& handle) {
  std::unique_ptr<SerialDevice> device;
  if (const PortResult r = SerialDevice::Open(std::string(device_path), line_speed, device); !r.ok()) {
    return r;
  }

  handle = open_.Add(std::move(device));
  return PortResult::Ok();
}

PortResult SerialPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  // The device closes here, outside the table's lock, unless a read on another thread still
  // holds it.
  return open_.Remove(handle) ? PortResult::Ok() : UnknownHandle();
}

PortResult SerialPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const std::shared_ptr<SerialDevice> device = open_.Find(handle);
  if (!device) return UnknownHandle();
  return device->Flush(selector);
}

PortResult SerialPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                        std::span<const std::uint8_t> bytes) {
  const std::shared_ptr<SerialDevice> device = open_.Find(handle);
  return device ? device->Write(bytes) : UnknownHandle();
}

PortResult SerialPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::shared_ptr<SerialDevice> device = open_.Find(handle);
  return device ? device->Read(buffer) : UnknownHandle();
}

PortResult SerialPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                             std::int64_t wait_ms) {
  const std::shared_ptr<SerialDevice> device = open_.Find(handle);
  return device ? device->Read(buffer, wait_ms < 0 ? 0 : wait_ms) : UnknownHandle();
}

}  // namespace vlx::posix
