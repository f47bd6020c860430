#include "update/answer_tap.h"

#include <algorithm>

#include "link/frame.h"

namespace vlx {
namespace {

// Inside a frame: the status byte follows the start and command bytes.
constexpr std::size_t kStatusOffset = 2;

}  // namespace

PortResult AnswerTap::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                std::span<std::uint8_t, kPortTableSize> table) {
  return ports_.VexaUsbSerialEx_CheckPort(usb_id, table);
}

std::string AnswerTap::DeviceName(std::int32_t port) const { return ports_.DeviceName(port); }

PortResult AnswerTap::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                               std::int32_t line_speed, PortHandle& handle) {
  return ports_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
}

PortResult AnswerTap::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                 std::int32_t line_speed, PortHandle& handle) {
  return ports_.OpenDevice(device, rx_queue, tx_queue, line_speed, handle);
}

PortResult AnswerTap::VexaUsbSerialEx_CloseComm(PortHandle handle) { return ports_.VexaUsbSerialEx_CloseComm(handle); }

PortResult AnswerTap::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  return ports_.VexaUsbSerialEx_FlushComm(handle, selector);
}

PortResult AnswerTap::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  answer_.clear();
  return ports_.VexaUsbSerialEx_WriteComm(handle, bytes);
}

PortResult AnswerTap::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const PortResult read = ports_.VexaUsbSerialEx_ReadComm(handle, buffer);
  Keep(buffer, read);
  return read;
}

PortResult AnswerTap::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) {
  const PortResult read = ports_.ReadCommWithin(handle, buffer, wait_ms);
  Keep(buffer, read);
  return read;
}

void AnswerTap::Keep(std::span<const std::uint8_t> buffer, const PortResult& read) {
  if (!read.ok() || read.value() <= 0) return;
  const std::size_t count = std::min(static_cast<std::size_t>(read.value()), buffer.size());
  answer_.insert(answer_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

std::optional<std::uint8_t> AnswerTap::InnerStatus() const {
  const std::size_t at = kHeaderSize + kStatusOffset;
  if (answer_.size() < kHeaderSize || HeaderDataLength(answer_) < kHeaderSize || answer_.size() <= at) {
    return std::nullopt;
  }
  return answer_[at];
}

}  // namespace vlx
