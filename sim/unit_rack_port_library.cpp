/*
 * Presents several simulated units as one port library. Each port number is attached to a unit's
 * SimPortLibrary, and an open goes to the attached library and returns a rack handle of its own.
 * Later calls find the Route behind that handle and pass its inner handle on. A port must be
 * attached before it is opened; an unknown port fails with ENOENT and an unknown handle with
 * EBADF.
 */
#include "sim/unit_rack_port_library.h"

#include <cerrno>
#include <charconv>

namespace vlx::sim {
namespace {

PortResult UnknownHandle() { return PortResult::Failed(PortFailure::kUnknownHandle, EBADF); }
constexpr std::string_view kDevicePrefix = "sim:";

}  // namespace

// Attaching a port again replaces the library it routes to. The rack keeps only a pointer, so each
// attached library has to outlive its use here.
void UnitRackPortLibrary::Attach(std::int32_t port, SimPortLibrary& unit_ports) { ports_[port] = &unit_ports; }

PortResult UnitRackPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                          std::span<std::uint8_t, kPortTableSize> table) {
  // Asks every attached library in turn with the same table and returns the first failure; with
  // nothing attached the result is Ok.
  for (const auto& [port, unit_ports] : ports_) {
    if (const PortResult r = unit_ports->VexaUsbSerialEx_CheckPort(usb_id, table); !r.ok()) return r;
  }
  return PortResult::Ok();
}

std::string UnitRackPortLibrary::DeviceName(std::int32_t port) const {
  // Gives a name for any port 1..kPortTableSize, attached or not, and an empty string otherwise.
  return port >= 1 && port <= kPortTableSize ? SimPortLibrary::DeviceNameOf(port) : std::string();
}

PortResult UnitRackPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                         std::int32_t tx_queue, std::int32_t line_speed,
                                                         PortHandle& handle) {
  const auto found = ports_.find(port);
  if (found == ports_.end()) return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  PortHandle inner = 0;
  const PortResult opened = found->second->VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, inner);
  if (!opened.ok()) return opened;
  // The rack handle is issued only after the unit's open succeeded, so a failed open leaves no
  // route behind.
  handle = open_.Add(std::make_shared<Route>(Route{found->second, inner}));
  return opened;
}

PortResult UnitRackPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                           std::int32_t line_speed, PortHandle& handle) {
  std::int32_t port = 0;
  const char* end = device.data() + device.size();
  // Accepts only 'sim:' followed by a number that runs to the end: 'sim:3' opens port 3, while
  // 'sim:3x' or 'COM3' fails with ENOENT.
  if (!device.starts_with(kDevicePrefix) ||
      std::from_chars(device.data() + kDevicePrefix.size(), end, port).ptr != end) {
    return PortResult::Failed(PortFailure::kNotFound, ENOENT);
  }
  return VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
}

PortResult UnitRackPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  // The route is removed before the inner close, so the rack handle is gone even when closing the
  // unit's port fails.
  const std::shared_ptr<Route> route = open_.Remove(handle);
  if (!route) return UnknownHandle();
  return route->unit_ports->VexaUsbSerialEx_CloseComm(route->inner);
}

PortResult UnitRackPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const std::shared_ptr<Route> route = open_.Find(handle);
  return route ? route->unit_ports->VexaUsbSerialEx_FlushComm(route->inner, selector) : UnknownHandle();
}

PortResult UnitRackPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  const std::shared_ptr<Route> route = open_.Find(handle);
  return route ? route->unit_ports->VexaUsbSerialEx_WriteComm(route->inner, bytes) : UnknownHandle();
}

PortResult UnitRackPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::shared_ptr<Route> route = open_.Find(handle);
  return route ? route->unit_ports->VexaUsbSerialEx_ReadComm(route->inner, buffer) : UnknownHandle();
}

PortResult UnitRackPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                               std::int64_t wait_ms) {
  const std::shared_ptr<Route> route = open_.Find(handle);
  return route ? route->unit_ports->ReadCommWithin(route->inner, buffer, wait_ms) : UnknownHandle();
}

}  // namespace vlx::sim
