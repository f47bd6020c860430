// The simulated base unit: answers the serial number request, switches to update mode,
// forwards pass-through frames to its RF module and wraps the module's answer, and records
// the closing code.
//
// What it refuses (status 0x15, nothing carried out): a pass-through frame before update
// mode, a pass-through frame whose data is not exactly one frame (by its length field), any
// command or 0x9D sub byte it does not know, and a closing command whose data is not 8 bytes
// (the code is still recorded). An inner frame with a wrong start byte or sum reaches the RF
// module's side and is refused there, inside a well-formed 0x06 answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/rf_module.h"

namespace vlx::sim {

inline constexpr std::size_t kSerialAnswerSize = 36;
inline constexpr std::size_t kSerialNumberOffset = 32;
inline constexpr std::uint32_t kDefaultSerialNumber = 0x40012345;  // region code 4 (EU)

// Changes that fault injection asks of an answer before it is framed.
struct AnswerShaping {
  // The RF module refuses with this inner status and carries nothing out.
  std::optional<std::uint8_t> inner_refusal;
  // The answer's data (the inner answer's data for pass-through) cut or padded with zeros to
  // this size, with lengths and sums made to agree.
  std::optional<std::size_t> data_size;
};

// One answer of the base unit, framed, with what the transcript needs to know about it.
struct BaseAnswer {
  std::vector<std::uint8_t> frame;  // the whole answer frame with its sum
  std::string result;
  bool accepted = false;            // status 0x06 (and inner status 0x06 for pass-through)
  bool pass_through = false;        // the request went on to the RF module
  std::uint8_t inner_command = 0;
  std::uint8_t inner_sub = 0;
  std::uint8_t inner_status = 0;
  std::size_t inner_request_size = 0;  // with its sum: the bytes on the internal link
  std::size_t inner_answer_size = 0;
  bool programmed = false;
};

class BaseUnit {
 public:
  explicit BaseUnit(RfModule& rf) : rf_(rf) {}

  void SetSerialNumber(std::uint32_t serial) { serial_ = serial; }
  // Replaces the top four bits of the serial number (3 US, 4 EU, others JP).
  void SetRegionCode(std::uint8_t code);
  [[nodiscard]] std::uint32_t serial_number() const { return serial_; }

  // A new connection: update mode off (the RF module's session is reset by its owner).
  void ResetSession() { update_mode_ = false; }

  // Answers one request frame whose sum matched (the whole frame with its sum).
  BaseAnswer Handle(std::span<const std::uint8_t> frame, const AnswerShaping& shaping = {});

  [[nodiscard]] bool update_mode() const { return update_mode_; }
  // The data of the last closing command, and how many came.
  [[nodiscard]] const std::optional<std::vector<std::uint8_t>>& closing_code() const { return closing_code_; }
  [[nodiscard]] std::uint32_t closings() const { return closings_; }

 private:
  BaseAnswer PassThrough(std::span<const std::uint8_t> inner, const AnswerShaping& shaping);

  RfModule& rf_;
  std::uint32_t serial_ = kDefaultSerialNumber;
  bool update_mode_ = false;
  std::optional<std::vector<std::uint8_t>> closing_code_;
  std::uint32_t closings_ = 0;
};

// "US" for region code 3, "EU" for 4, "JP" for every other code.
std::string RegionOfSerial(std::uint32_t serial);

// Frames an answer: start byte, command, status, length, data and sum.
std::vector<std::uint8_t> FrameAnswer(std::uint8_t command, std::uint8_t status,
                                      std::span<const std::uint8_t> data);

}  // namespace vlx::sim
