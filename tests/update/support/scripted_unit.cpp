/*
 * Plays a willing base unit for a ScriptedPortLibrary by installing Answer as its responder.
 * Answer numbers each written frame, decodes it, and lets a test's override replace the reply.
 * Otherwise RF frames get an RF answer, which carries boot_flag_data only for the boot flag
 * command. Base frames are accepted, and the serial command's answer carries serial_data.
 */
#include "support/scripted_unit.h"

#include <algorithm>

namespace vlx::test {
namespace {
constexpr std::uint8_t kSerialCommand = 0xEF;
constexpr std::uint8_t kBootFlagCommand = 0xD7;
constexpr std::uint8_t kAccepted = 0x06;
}  // namespace

ScriptedUnit::ScriptedUnit() { SetSerialNumber(0x40000001u); }

void ScriptedUnit::SetSerialNumber(std::uint32_t serial_number) {
  // The answer is 36 bytes: bytes 0..31 stay zero and the serial number's four bytes fill 32..35.
  serial_data.assign(36, 0x00);
  const std::vector<std::uint8_t> le = Le32(serial_number);
  std::copy(le.begin(), le.end(), serial_data.begin() + 32);
}

void ScriptedUnit::AttachTo(ScriptedPortLibrary& ports) {
  ports.SetResponder([this](std::span<const std::uint8_t> written) { return Answer(written); });
}

std::vector<std::uint8_t> ScriptedUnit::Answer(std::span<const std::uint8_t> written) {
  // The number is taken before decoding, so an unreadable frame still uses up an exchange index.
  const std::size_t index = exchanges_++;
  const std::optional<WrittenRequest> request = DecodeRequest(written);
  if (!request) return {};  // a frame the unit cannot read gets no answer
  if (override_answer) {
    if (std::optional<std::vector<std::uint8_t>> bytes = override_answer(index, *request)) {
      return *bytes;
    }
  }
  const std::uint8_t command = request->frame.command;
  if (request->to_rf) {
    if (command == kBootFlagCommand) return MakeRfAnswer(command, boot_flag_data);
    return MakeRfAnswer(command);
  }
  if (command == kSerialCommand) return MakeFrame(command, kAccepted, serial_data);
  return MakeFrame(command, kAccepted);
}

}  // namespace vlx::test
