#include "update/answer_tap.h"

#include <algorithm>

#include "link/frame.h"

namespace vlx {
namespace {

// Inside a frame: the status byte follows the start and command bytes.
constexpr std::size_t kStatusOffset = 2;

}  // namespace

std::int32_t AnswerTap::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                  std::span<std::uint8_t, kPortTableSize> table) {
  return ports_.VexaUsbSerialEx_CheckPort(usb_id, table);
}

std::int32_t AnswerTap::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                 std::int32_t tx_queue, std::int32_t line_speed,
                                                 PortHandle& handle) {
  return ports_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
}

std::int32_t AnswerTap::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  return ports_.VexaUsbSerialEx_CloseComm(handle);
}

std::int32_t AnswerTap::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  return ports_.VexaUsbSerialEx_FlushComm(handle, selector);
}

std::int32_t AnswerTap::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  answer_.clear();
  return ports_.VexaUsbSerialEx_WriteComm(handle, bytes);
}

std::int32_t AnswerTap::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::int32_t read = ports_.VexaUsbSerialEx_ReadComm(handle, buffer);
  if (read > 0) {
    const std::size_t count = std::min(static_cast<std::size_t>(read), buffer.size());
    answer_.insert(answer_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
  }
  return read;
}

std::optional<std::uint8_t> AnswerTap::InnerStatus() const {
  const std::size_t at = kHeaderSize + kStatusOffset;
  if (answer_.size() < kHeaderSize || HeaderDataLength(answer_) < kHeaderSize || answer_.size() <= at) {
    return std::nullopt;
  }
  return answer_[at];
}

}  // namespace vlx
