#include "cli/trace_port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/posix/utf.h"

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
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3 + bytes.size() / kBytesPerLine * continuation.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) {
      if (i % kBytesPerLine == 0) {
        text.push_back('\n');
        text.append(continuation);
      } else {
        text.push_back(' ');
      }
    }
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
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

std::int32_t TracingPortLibrary::VexaUsbSerialEx_CheckPort(
    std::u16string_view usb_id, std::span<std::uint8_t, kPortTableSize> table) {
  const std::int32_t result = inner_.VexaUsbSerialEx_CheckPort(usb_id, table);
  std::string marked;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) marked += " " + std::to_string(i + 1);
  }
  Line("check ports " + posix::Utf16ToUtf8(usb_id) + " -> " + std::to_string(result) +
       (result == 0 ? ", marked:" + (marked.empty() ? std::string(" none") : marked) : std::string()));
  return result;
}

std::int32_t TracingPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                          std::int32_t tx_queue, std::int32_t line_speed,
                                                          PortHandle& handle) {
  const std::int32_t result = inner_.VexaUsbSerialEx_OpenComm(port, rx_queue, tx_queue, line_speed, handle);
  Line("open port " + std::to_string(port) + " at " + std::to_string(line_speed) + " baud -> " +
       std::to_string(result) + (result >= 0 ? " (handle " + std::to_string(handle) + ")" : std::string()));
  return result;
}

std::int32_t TracingPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  const std::int32_t result = inner_.VexaUsbSerialEx_CloseComm(handle);
  Line("close handle " + std::to_string(handle));
  return result;
}

std::int32_t TracingPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  const std::int32_t result = inner_.VexaUsbSerialEx_FlushComm(handle, selector);
  // Every exchange flushes twice; only a flush that failed is worth a line.
  if (result == 0) Line("flush " + std::to_string(selector) + " failed");
  return result;
}

std::int32_t TracingPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                           std::span<const std::uint8_t> bytes) {
  const std::int32_t result = inner_.VexaUsbSerialEx_WriteComm(handle, bytes);
  if (result < 0) {
    Line("TX failed (" + std::to_string(result) + "), " + std::to_string(bytes.size()) + " bytes: " +
         Hex(bytes, std::string(kTimeBlank) + "    "));
  } else {
    Bytes("TX", bytes);
  }
  return result;
}

std::int32_t TracingPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  const std::int32_t result = inner_.VexaUsbSerialEx_ReadComm(handle, buffer);
  if (result > 0) {
    Bytes("RX", buffer.first(std::min(static_cast<std::size_t>(result), buffer.size())));
  } else if (result < 0) {
    Line("RX failed (" + std::to_string(result) + ")");
  }
  return result;
}

}  // namespace vlx::cli
