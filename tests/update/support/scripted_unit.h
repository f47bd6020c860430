// A scripted base unit with its RF module, as the peer of a ScriptedPortLibrary: it answers
// every request it can decode as a willing unit would, unless a test's override supplies
// other bytes for that exchange. Meant for engine tests that need a whole conversation
// without the simulator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "support/frames.h"
#include "support/scripted_port_library.h"

namespace vlx::test {

class ScriptedUnit {
 public:
  // Inner answer data to Get Boot Flg (0xD7): bytes 2 and 3 carry the gate and the flag.
  std::vector<std::uint8_t> boot_flag_data{0x00, 0x00, 0x00, 0x00};
  // Answer data to the serial number request (0xEF): 36 bytes, serial number in 32..35.
  std::vector<std::uint8_t> serial_data;

  // Called for every written frame with its exchange number (from 0) and the decoded
  // request; a value replaces the answer (empty: silence).
  using Override =
      std::function<std::optional<std::vector<std::uint8_t>>(std::size_t index, const WrittenRequest&)>;
  Override override_answer;

  ScriptedUnit();
  void SetSerialNumber(std::uint32_t serial_number);
  // Installs this unit as the responder of `ports`; the unit must outlive the port library's use.
  void AttachTo(ScriptedPortLibrary& ports);

  // The answer to one written frame.
  std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> written);

  std::size_t exchanges() const { return exchanges_; }

 private:
  std::size_t exchanges_ = 0;
};

}  // namespace vlx::test
