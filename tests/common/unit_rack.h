// A rack of simulated units for tests and benchmarks of batch runs: unit i (from 0) sits on
// port i + 1 ("sim:1", ...) with a serial number of its own, each on its own in-process port
// library, all behind one UnitRackPortLibrary. Users link vlx_sim.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/clock.h"
#include "sim/base_unit.h"
#include "sim/fault_plan.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "sim/unit_rack_port_library.h"

namespace vlx::test {

class UnitRack {
 public:
  UnitRack(Clock& clock, std::size_t count, sim::LineTiming timing = {}) {
    for (std::size_t i = 0; i < count; ++i) {
      auto slot = std::make_unique<Slot>(clock, timing);
      const auto port = PortOf(i);
      slot->ports.SetMarkedPorts({port});
      slot->unit.base_unit().SetSerialNumber(sim::kDefaultSerialNumber + static_cast<std::uint32_t>(i));
      ports.Attach(port, slot->ports);
      slots_.push_back(std::move(slot));
    }
  }

  static std::int32_t PortOf(std::size_t index) { return static_cast<std::int32_t>(index) + 1; }
  static std::string DeviceOf(std::size_t index) { return sim::SimPortLibrary::DeviceNameOf(PortOf(index)); }

  sim::SimulatedUnit& unit(std::size_t index) { return slots_.at(index)->unit; }
  sim::SimPortLibrary& unit_ports(std::size_t index) { return slots_.at(index)->ports; }
  std::size_t size() const { return slots_.size(); }

  // Adds a fault in the simulator's syntax to one unit; false when the text is refused.
  bool AddFault(std::size_t index, const std::string& text) {
    sim::FaultParseResult parsed = sim::ParseFault(text);
    if (!parsed.fault) return false;
    unit(index).faults().Add(std::move(*parsed.fault));
    return true;
  }

  sim::UnitRackPortLibrary ports;

 private:
  struct Slot {
    Slot(Clock& clock, sim::LineTiming timing) : unit(timing), ports(unit, clock) {}
    sim::SimulatedUnit unit;
    sim::SimPortLibrary ports;
  };
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace vlx::test
