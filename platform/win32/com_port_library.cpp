/*
 * Puts the port library over COM ports. CheckPort validates the identifier, lists ports through
 * the scanner, marks the table and keeps the numbers it had to lend; DeviceName turns a port
 * number into a COM name through those lent numbers, under mutex_. OpenComm and OpenDevice turn a
 * name into a device path, refuse a device already open here, open and set up a ComPort, then add
 * it to the handle table. Close, flush, write and read look the handle up in that table and
 * forward to its ComPort; each holds its own shared pointer for the length of the call, so the
 * port stays alive while it is in use.
 */
#include "platform/win32/com_port_library.h"

#include <windows.h>

#include "platform/win32/setupapi_port_scan.h"

namespace vlx {
namespace {

// The failure for any handle that the table does not hold, with ERROR_INVALID_HANDLE as the system
// error.
PortResult UnknownHandle() { return PortResult::Failed(PortFailure::kUnknownHandle, ERROR_INVALID_HANDLE); }

// Compares two device paths, folding only A to Z: "\\.\com5" equals "\\.\COM5", but "COM5" and
// "COM5:" differ because their lengths differ. Other bytes, including UTF-8 ones, must match
// exactly.
bool SameDevice(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The real machine's ports come from the SetupAPI listing.
ComPortLibrary::ComPortLibrary() : ComPortLibrary(win32::ListPortsWithSetupApi) {}

ComPortLibrary::ComPortLibrary(PortScanner scanner) : scanner_(std::move(scanner)) {}

PortResult ComPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                     std::span<std::uint8_t, kPortTableSize> table) {
  // The identifier is checked before any scan, so bad text never touches the device list.
  const std::optional<win32::UsbId> id = win32::ParseUsbIdentifier(usb_id);
  if (!id) return PortResult::Failed(PortFailure::kBadIdentifier, ERROR_INVALID_PARAMETER);
  std::vector<win32::ListedPort> ports;
  // A missing scanner counts as a failed scan, the same as one that returns false.
  if (!scanner_ || !scanner_(ports)) return PortResult::Failed(PortFailure::kScanFailed, static_cast<int>(GetLastError()));
  const std::vector<std::int32_t> found = win32::MatchingComNumbers(ports, *id);
  std::map<std::int32_t, std::int32_t> numbering = win32::NumberPorts(found);
  // Port numbers start at 1, so port 5 sets table[4]. For example, COM5 found gives {5: 5} and
  // sets table[4]; COM300 lent port 7 gives {7: 300} and sets table[6]. Only found ports are
  // written, and the rest of the table keeps what the caller put there.
  for (const auto& [port, com] : numbering) table[static_cast<std::size_t>(port - 1)] = 1;
  // Ports that kept their own COM number are dropped, so the map holds only lent numbers, such as
  // {7: 300} in the example above.
  std::erase_if(numbering, [](const auto& entry) { return entry.first == entry.second; });
  // Only the swap is locked; the scan runs without the lock, so a DeviceName call meanwhile sees
  // the previous search's numbers.
  const std::lock_guard lock(mutex_);
  lent_numbers_ = std::move(numbering);
  return PortResult::Ok();
}

std::string ComPortLibrary::DeviceName(std::int32_t port) const {
  // An out-of-range port gives empty text, which OpenComm turns into kNoSuchPort.
  if (port < 1 || port > kPortTableSize) return {};
  const std::lock_guard lock(mutex_);
  const auto lent = lent_numbers_.find(port);
  return "COM" + std::to_string(lent != lent_numbers_.end() ? lent->second : port);
}

PortResult ComPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                                    std::int32_t line_speed, PortHandle& handle) {
  const std::string name = DeviceName(port);
  if (name.empty()) return PortResult::Failed(PortFailure::kNoSuchPort, ERROR_FILE_NOT_FOUND);
  return OpenDevice(name, rx_queue, tx_queue, line_speed, handle);
}

PortResult ComPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) {
  const std::string path = win32::DevicePathOfName(device);
  // This check comes before the system is asked, because a second open is refused here even where
  // the system would allow it.
  if (IsOpen(path)) return PortResult::Failed(PortFailure::kBusy, ERROR_ACCESS_DENIED);
  std::unique_ptr<win32::ComPort> port;
  if (const PortResult r = win32::ComPort::Open(path, line_speed, port); !r.ok()) return r;
  // Non-positive sizes are ignored by SetQueueSizes, and a refusal from the driver is not
  // reported.
  port->SetQueueSizes(rx_queue, tx_queue);

  // Another thread may have opened the same device meanwhile: that open stands.
  const PortHandle given = open_.AddUnless(std::move(port), [&](const win32::ComPort& open_port) {
    return SameDevice(open_port.path(), path);
  });
  // A result of 0 means AddUnless found the same device already in the table. The caller's handle
  // is written only on success.
  if (given == 0) return PortResult::Failed(PortFailure::kBusy, ERROR_ACCESS_DENIED);
  handle = given;
  return PortResult::Ok();
}

PortResult ComPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  // A handle that was already closed or never given is reported as kUnknownHandle.
  return open_.Remove(handle) ? PortResult::Ok() : UnknownHandle();
}

PortResult ComPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const std::shared_ptr<win32::ComPort> port = open_.Find(handle);
  return port ? port->Flush(selector) : UnknownHandle();
}

PortResult ComPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  const std::shared_ptr<win32::ComPort> port = open_.Find(handle);
  return port ? port->Write(bytes) : UnknownHandle();
}

PortResult ComPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::shared_ptr<win32::ComPort> port = open_.Find(handle);
  return port ? port->Read(buffer) : UnknownHandle();
}

PortResult ComPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) {
  const std::shared_ptr<win32::ComPort> port = open_.Find(handle);
  // A negative wait becomes 0, which makes Read take only a byte already there instead of waiting;
  // this call never falls back to Read's default wait.
  return port ? port->Read(buffer, wait_ms < 0 ? 0 : wait_ms) : UnknownHandle();
}

bool ComPortLibrary::IsOpen(std::string_view path) const {
  // Goes through every open port, comparing paths without case as SameDevice does.
  return open_.Any([&](const win32::ComPort& port) { return SameDevice(port.path(), path); });
}

}  // namespace vlx
