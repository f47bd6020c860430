#include "platform/web/web_port_library.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vlx::web {

// The JavaScript half (port_imports.js). The asynchronous ones suspend the engine until the
// transport answers. A negative result is one of the failure kinds below.
extern "C" {
int vlx_web_port_present(void);
void vlx_web_port_name(char* buffer, int capacity);
int vlx_web_port_open(int line_speed);
void vlx_web_port_close(void);
int vlx_web_port_flush(int selector);
int vlx_web_port_write(const std::uint8_t* bytes, int count);
int vlx_web_port_receive(std::uint8_t* buffer, int capacity, int wait_ms);
}

namespace {

// Failure kinds of port_imports.js.
constexpr int kJsNotFound = -1;  // no port chosen, or the one chosen is gone before the open
constexpr int kJsBusy = -2;      // the browser could not open it (another program holds it)
constexpr int kJsGone = -3;      // lost while open
constexpr int kJsStalled = -4;   // took no bytes within the write's limit

// The browser names no system error; the errno value that says the same stands beside it.
PortResult FromJs(int result) {
  switch (result) {
    case kJsNotFound: return PortResult::Failed(PortFailure::kNotFound, ENOENT);
    case kJsBusy: return PortResult::Failed(PortFailure::kBusy, EBUSY);
    case kJsGone: return PortResult::Failed(PortFailure::kGone, EIO);
    case kJsStalled: return PortResult::Failed(PortFailure::kStalled, ETIMEDOUT);
    default: return PortResult::Failed(PortFailure::kOther, EPROTO);
  }
}

std::int64_t NowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }

int ClampMs(std::int64_t ms) {
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

std::int64_t LineTimeMs(std::size_t count, std::int32_t bits_per_second) {
  if (bits_per_second <= 0) return 0;
  const std::int64_t bits = static_cast<std::int64_t>(count) * kBitsPerCharacter * 1000;
  return (bits + bits_per_second - 1) / bits_per_second;
}

PortResult WebPortLibrary::VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                                     std::span<std::uint8_t, kPortTableSize> table) {
  if (usb_id == usb_id_ && vlx_web_port_present() != 0) table[kPagePortNumber - 1] = 1;
  return PortResult::Ok();
}

std::string WebPortLibrary::DeviceName(std::int32_t port) const {
  if (port != kPagePortNumber) return {};
  char name[128] = {};
  vlx_web_port_name(name, static_cast<int>(sizeof name));
  return name;
}

PortResult WebPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                    std::int32_t tx_queue, std::int32_t line_speed,
                                                    PortHandle& handle) {
  (void)rx_queue;
  (void)tx_queue;
  if (port != kPagePortNumber) return PortResult::Failed(PortFailure::kNoSuchPort, ENOENT);
  if (open_) return PortResult::Failed(PortFailure::kBusy, EBUSY);
  if (line_speed <= 0) return PortResult::Failed(PortFailure::kBadSpeed, EINVAL);
  const int opened = vlx_web_port_open(line_speed);
  if (opened < 0) return FromJs(opened);
  open_ = true;
  line_speed_ = line_speed;
  handle = kPageHandle;
  return PortResult::Ok();
}

PortResult WebPortLibrary::OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) {
  if (device != DeviceName(kPagePortNumber)) return PortResult::Failed(PortFailure::kNoSuchPort, ENOENT);
  return VexaUsbSerialEx_OpenComm(kPagePortNumber, rx_queue, tx_queue, line_speed, handle);
}

PortResult WebPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  if (!open_ || handle != kPageHandle) return PortResult::Failed(PortFailure::kUnknownHandle, EBADF);
  open_ = false;
  vlx_web_port_close();
  return PortResult::Ok();
}

PortResult WebPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  if (!open_ || handle != kPageHandle) return PortResult::Failed(PortFailure::kUnknownHandle, EBADF);
  if (selector != kFlushReceive && selector != kFlushTransmit) return PortResult::Failed(PortFailure::kOther, EINVAL);
  const int flushed = vlx_web_port_flush(selector);
  return flushed < 0 ? FromJs(flushed) : PortResult::Ok();
}

PortResult WebPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) {
  if (!open_ || handle != kPageHandle) return PortResult::Failed(PortFailure::kUnknownHandle, EBADF);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return PortResult::Failed(PortFailure::kTooLarge, EFBIG);
  }
  const int written = vlx_web_port_write(bytes.data(), static_cast<int>(bytes.size()));
  return written < 0 ? FromJs(written) : PortResult::Ok(written);
}

PortResult WebPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  return Read(handle, buffer, -1);
}

PortResult WebPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                          std::int64_t wait_ms) {
  return Read(handle, buffer, std::max<std::int64_t>(wait_ms, 0));
}

PortResult WebPortLibrary::Read(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t first_byte_wait_ms) {
  if (!open_ || handle != kPageHandle) return PortResult::Failed(PortFailure::kUnknownHandle, EBADF);
  const std::size_t wanted =
      std::min(buffer.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
  if (wanted == 0) return PortResult::Ok();
  const std::int64_t gather_ms = LineTimeMs(wanted, line_speed_) + kReadMarginMs;
  const std::int64_t start = NowMs();
  // Until the first byte: the wait asked for. From the first byte on: the time the count
  // needs on the line, never less than was granted for the first byte.
  std::int64_t deadline = start + (first_byte_wait_ms < 0 ? gather_ms : first_byte_wait_ms);
  std::int64_t last_arrival = start;
  std::size_t got = 0;
  for (;;) {
    const std::int64_t until = got == 0 ? deadline : std::min(deadline, last_arrival + kInterByteGapMs);
    const std::int64_t left = until - NowMs();
    // With no time left, what has already come is still taken.
    const int n = vlx_web_port_receive(buffer.data() + got, static_cast<int>(wanted - got), ClampMs(left));
    if (n < 0) return FromJs(n);
    if (n == 0) break;  // nothing came within `left`
    if (got == 0) deadline = std::max(deadline, NowMs() + gather_ms);
    got += static_cast<std::size_t>(n);
    if (got == wanted) break;
    last_arrival = NowMs();
  }
  return PortResult::Ok(static_cast<std::int32_t>(got));
}

}  // namespace vlx::web
