// Several simulated units, each on a port of its own, behind one port library: what a PC with
// a USB hub sees of a rack of units. Each unit keeps its own in-process port library (its own
// line, lock and clock reads), so the units' traffic never meets; this library only marks
// every unit's port in a search and routes each handle to the port it was opened on.
//
// Safe for concurrent use: calls on different handles run in parallel (the routing table has
// a lock of its own that is never held during a unit's I/O).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "link/handle_table.h"
#include "link/port_library.h"
#include "sim/sim_port_library.h"

namespace vlx::sim {

class UnitRackPortLibrary final : public PortLibrary {
 public:
  // Puts `unit_ports` on port `port` (device "sim:N"): it must mark that port alone
  // (SetMarkedPorts({port})) and outlive this library. Attach before the first use.
  void Attach(std::int32_t port, SimPortLibrary& unit_ports);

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
  struct Route {
    SimPortLibrary* unit_ports = nullptr;
    PortHandle inner = 0;
  };

  std::map<std::int32_t, SimPortLibrary*> ports_;
  HandleTable<Route> open_;
};

}  // namespace vlx::sim
