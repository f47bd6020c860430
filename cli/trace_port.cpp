#include "cli/trace_port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
#include "link/hex_format.h"

namespace vlx::cli {
namespace {

// "   12.345": seconds with milliseconds, right-aligned.
std::string Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%9lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return text;
}

constexpr std::string_view kTimeBlank = "               ";  // the width of a time and its gap

}  // namespace

TracingPortLibrary::TracingPortLibrary(PortLibrary& inner, std::ostream& log, Clock& clock)
    : inner_(inner), log_(log), clock_(clock), start_ms_(clock.Milliseconds()) {
  log_ << "# time in seconds since the start of the trace; TX: sent to the unit, RX: received\n";
  log_.flush();
}

std::string TracingPortLibrary::Hex(std::span<const std::uint8_t> bytes,
                                    const std::string& continuation) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    if (at != 0) text += "\n" + continuation;
    text += FormatHexBytes(bytes.subspan(at, std::min(kBytesPerLine, bytes.size() - at)), HexCase::kUpper, ' ');
  }
  return text;
}

void TracingPortLibrary::Line(const std::string& what) {
  std::lock_guard lock(mutex_);
  log_ << Seconds(clock_.Milliseconds() - start_ms_) << "  " << what << '\n';
  log_.flush();
}

void TracingPortLibrary::Bytes(const char* direction, std::span<const std::uint8_t> bytes) {
  char head[32];
  std::snprintf(head, sizeof head, "%s %5zu  ", direction, bytes.size());
  const std::string continuation = std::string(kTimeBlank) + std::string(std::strlen(head), ' ');
  Line(head + Hex(bytes, continuation));
}

PortResult TracingPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                         std::span<std::uint8_t, kPortTableSize> table) {
  const PortResult result = inner_.VexaUsbSerialEx_CheckPort(usb_id, table);
  std::string marked;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) marked += " " + std::to_string(i + 1);
  }
  Line("check ports " + native::Utf16ToUtf8(usb_id) + " -> " +
       (result.ok() ? "marked:" + (marked.empty() ? std::string(" none") : marked)
                    : "failed: " + PortResultText(result)));
  return result;
}

std::string TracingPortLibrary::DeviceName(std::int32_t port) const { return inner_.DeviceName(port); }

void TracingPortLibrary::Opened(const std::string& what, std::int32_t line_speed, const PortResult& result,
                                PortHandle handle) {
  std::string text = "open " + what + " at " + std::to_string(line_speed) + " baud -> ";
  if (!result.ok()) {
    text += "failed: " + PortResultText(result);
  } else {
    text += "handle " + std::to_string(handle);
    if (result.value() != 0) text += " (reservation " + std::to_string(result.value()) + ")";
  }
  Line(text);
}

PortResult TracingPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                        std::int32_t tx_queue, std::int32_t line_speed,
                                                        PortHandle& handle) {
  const PortResult result = inner_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
  const std::string device = inner_.DeviceName(port);
  Opened("port " + std::to_string(port) + (device.empty() ? std::string() : " (" + device + ")"), line_speed,
         result, handle);
  return result;
}

PortResult TracingPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                          std::int32_t line_speed, PortHandle& handle) {
  const PortResult result = inner_.OpenDevice(device, rx_queue, tx_queue, line_speed, handle);
  Opened(std::string(device), line_speed, result, handle);
  return result;
}

PortResult TracingPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  const PortResult result = inner_.VexaUsbSerialEx_CloseComm(handle);
  Line("close handle " + std::to_string(handle));
  return result;
}

PortResult TracingPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const PortResult result = inner_.VexaUsbSerialEx_FlushComm(handle, selector);
  // Every exchange flushes twice; only a flush that failed is worth a line.
  if (!result.ok()) Line("flush " + std::to_string(selector) + " failed: " + PortResultText(result));
  return result;
}

PortResult TracingPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  const PortResult result = inner_.VexaUsbSerialEx_WriteComm(handle, bytes);
  if (!result.ok()) {
    Line("TX failed: " + PortResultText(result) + ", " + std::to_string(bytes.size()) + " bytes: " +
         Hex(bytes, std::string(kTimeBlank) + "    "));
  } else {
    Bytes("TX", bytes);
  }
  return result;
}

PortResult TracingPortLibrary::Received(std::span<std::uint8_t> buffer, const PortResult& result) {
  if (!result.ok()) {
    Line("RX failed: " + PortResultText(result));
  } else if (result.value() > 0) {
    Bytes("RX", buffer.first(std::min(static_cast<std::size_t>(result.value()), buffer.size())));
  }
  return result;
}

PortResult TracingPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  return Received(buffer, inner_.VexaUsbSerialEx_ReadComm(handle, buffer));
}

PortResult TracingPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                              std::int64_t wait_ms) {
  return Received(buffer, inner_.ReadCommWithin(handle, buffer, wait_ms));
}

}  // namespace vlx::cli
