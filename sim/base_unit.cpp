/*
 * Simulates the base unit's side of each request. Handle dispatches on command and sub byte and
 * keeps update mode and the last closing code across calls. It hands pass-through frames to
 * PassThrough, which checks the inner frame, asks the RF module and wraps the module's framed
 * answer as the data of an outer answer. FrameAnswer builds every answer, Refusal every refusal,
 * and Resize applies the fault shaping to answer data before framing.
 */
#include "sim/base_unit.h"

#include <algorithm>
#include <string_view>

#include "link/frame.h"
#include "sim/commands.h"
#include "sim/hex_text.h"

namespace vlx::sim {
namespace {

constexpr std::string_view kModelName = "VLX880GW";

// A refusal carries no data and ignores the shaping's data size.
BaseAnswer Refusal(std::uint8_t command, std::string reason) {
  BaseAnswer answer;
  answer.frame = FrameAnswer(command, kStatusNak, {});
  answer.result = "refused: " + std::move(reason);
  return answer;
}

void Resize(std::vector<std::uint8_t>& data, const std::optional<std::size_t>& size) {
  // Cuts or pads with zeros; with no size, the data stays as built.
  if (size) data.resize(*size, 0x00);
}

}  // namespace

std::vector<std::uint8_t> FrameAnswer(std::uint8_t command, std::uint8_t status,
                                      std::span<const std::uint8_t> data) {
  // The status byte takes the place of the sub byte in the header.
  std::vector<std::uint8_t> frame = BuildRequest(command, status, data);
  AppendSum(frame);
  return frame;
}

std::string RegionOfSerial(std::uint32_t serial) {
  // Only the top four bits count: 0x40012345 >> 28 is 4, so EU.
  switch (serial >> 28) {
    case 3: return "US";
    case 4: return "EU";
    default: return "JP";
  }
}

void BaseUnit::SetRegionCode(std::uint8_t code) {
  // Keeps the low 28 bits and only the code's low four bits, so code 3 turns 0x40012345 into
  // 0x30012345.
  serial_ = (serial_ & 0x0FFFFFFFu) | (static_cast<std::uint32_t>(code & 0x0Fu) << 28);
}

BaseAnswer BaseUnit::Handle(std::span<const std::uint8_t> frame, const AnswerShaping& shaping) {
  const std::uint8_t command = frame[1];
  const std::uint8_t sub = frame[2];
  // Assumes the frame holds as many data bytes as its length field says.
  const auto data = frame.subspan(kHeaderSize, HeaderDataLength(frame));

  if (command == kCmdSerialNumber) {
    std::vector<std::uint8_t> answer_data(kSerialAnswerSize, 0x00);
    std::copy(kModelName.begin(), kModelName.end(), answer_data.begin());
    for (std::size_t i = 0; i < 4; ++i) {
      // The serial number goes low byte first at offset 32, so 0x40012345 becomes 45 23 01 40
      // after the model name.
      answer_data[kSerialNumberOffset + i] = static_cast<std::uint8_t>(serial_ >> (8 * i));
    }
    // Resizing after filling means undersize=20 drops the serial bytes but keeps the model name.
    Resize(answer_data, shaping.data_size);
    BaseAnswer answer;
    answer.frame = FrameAnswer(command, kStatusAccepted, answer_data);
    answer.accepted = true;
    answer.result = "serial number " + HexValue(serial_, 8) + " (" + RegionOfSerial(serial_) + ")";
    return answer;
  }
  if (command == kCmdUpdateMode && sub == kSubUpdateMode) {
    update_mode_ = true;
    std::vector<std::uint8_t> answer_data;
    Resize(answer_data, shaping.data_size);
    BaseAnswer answer;
    answer.frame = FrameAnswer(command, kStatusAccepted, answer_data);
    answer.accepted = true;
    answer.result = "update mode on";
    return answer;
  }
  if (command == kCommandPassThrough && sub == kSubPassThrough) {
    if (!update_mode_) return Refusal(command, "pass-through before update mode");
    return PassThrough(data, shaping);
  }
  if (command == kCmdClosing) {
    // The code is recorded, counted and update mode cleared before the size check, so even a
    // refused closing ends update mode.
    closing_code_ = std::vector<std::uint8_t>(data.begin(), data.end());
    ++closings_;
    update_mode_ = false;
    if (data.size() != kClosingCodeSize) {
      return Refusal(command, "closing code of " + std::to_string(data.size()) + " bytes");
    }
    std::vector<std::uint8_t> answer_data;
    Resize(answer_data, shaping.data_size);
    BaseAnswer answer;
    answer.frame = FrameAnswer(command, kStatusAccepted, answer_data);
    answer.accepted = true;
    answer.result = "closing code " + PrintableOrHex(data);
    return answer;
  }
  // Also reached by a 0x9D request whose sub byte is neither update mode nor pass-through.
  return Refusal(command, "unknown request " + HexValue(command) + " sub " + HexValue(sub));
}

BaseAnswer BaseUnit::PassThrough(std::span<const std::uint8_t> inner, const AnswerShaping& shaping) {
  // The data must be exactly one frame by its own length field, which also ensures that the sum
  // bytes read below exist.
  if (inner.size() < kFrameOverhead || inner.size() != kFrameOverhead + HeaderDataLength(inner)) {
    return Refusal(kCommandPassThrough, "pass-through data is not one frame");
  }
  BaseAnswer answer;
  answer.pass_through = true;
  answer.inner_command = inner[1];
  answer.inner_sub = inner[2];
  answer.inner_request_size = inner.size();

  const std::size_t body = inner.size() - kSumSize;
  const auto carried = static_cast<std::uint16_t>(inner[body] | (inner[body + 1] << 8));
  RfAnswer rf;
  // A fault refusal wins over every check and never reaches the RF module, so nothing is carried
  // out.
  if (shaping.inner_refusal) {
    rf.status = *shaping.inner_refusal;
    rf.result = "refused (fault): status " + HexValue(rf.status);
  } else if (inner[0] != kStartByte) {
    rf.status = kStatusNak;
    rf.result = "refused: inner start byte " + HexValue(inner[0]);
  } else if (FrameSum(inner.first(body)) != carried) {
    rf.status = kStatusNak;
    rf.result = "refused: inner sum";
  } else {
    // Only the data between the inner header and the inner sum reaches the RF module.
    rf = rf_.Handle(inner[1], inner[2], inner.subspan(kHeaderSize, body - kHeaderSize));
  }
  Resize(rf.data, shaping.data_size);

  const std::vector<std::uint8_t> inner_answer = FrameAnswer(inner[1], rf.status, rf.data);
  answer.inner_status = rf.status;
  answer.inner_answer_size = inner_answer.size();
  answer.programmed = rf.programmed;
  // A fault refusal counts as not accepted even when its status is 0x06.
  answer.accepted = !shaping.inner_refusal && rf.status == kStatusAccepted;
  answer.result = std::move(rf.result);
  // The outer status is accepted whatever the inner status is, and the whole inner frame with its
  // sum becomes the outer data.
  answer.frame = FrameAnswer(kCommandPassThrough, kStatusAccepted, inner_answer);
  return answer;
}

}  // namespace vlx::sim
