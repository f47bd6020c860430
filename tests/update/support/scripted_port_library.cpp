/*
 * A scripted port library that records every call in `calls`, and each kind of call in its own
 * list. A write's answer comes from the queued answers first and the responder second, and its
 * bytes wait in a pending buffer. Reads drain that buffer without waiting, and closing the port or
 * flushing its receive side empties it. Result fields set by the test decide whether a port check,
 * open or write succeeds.
 */
#include "support/scripted_port_library.h"

#include <algorithm>
#include <cerrno>

namespace vlx::test {

// Negative scripted values become an I/O failure; any other value is returned as a success count.
PortResult ScriptedPortLibrary::AsResult(std::int32_t value) {
  return value < 0 ? PortResult::Failed(PortFailure::kOther, EIO) : PortResult::Ok(value);
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_CheckPort(
    std::u16string_view usb_id, std::span<std::uint8_t, kPortTableSize> table) {
  // Records the USB id and whether the caller passed an all-zero table, so tests can check the
  // table was cleared before the scan.
  calls.push_back({CallKind::kCheckPort, 0, check_port_result});
  check_port_ids.emplace_back(usb_id);
  check_port_table_zeroed.push_back(
      std::all_of(table.begin(), table.end(), [](std::uint8_t entry) { return entry == 0; }));
  // Port n marks table entry n - 1; ports outside 1 to kPortTableSize are ignored.
  for (const int port : marked_ports) {
    if (port >= 1 && port <= kPortTableSize) table[static_cast<std::size_t>(port - 1)] = 1;
  }
  return check_port_result == 0 ? PortResult::Ok() : PortResult::Failed(PortFailure::kScanFailed, EIO);
}

// Opening by device path always fails as not found, so only numbered ports can be opened.
PortResult ScriptedPortLibrary::OpenDevice(std::string_view, std::int32_t, std::int32_t, std::int32_t, PortHandle&) {
  return PortResult::Failed(PortFailure::kNotFound, ENOENT);
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                                           std::int32_t tx_queue,
                                                           std::int32_t line_speed,
                                                           PortHandle& handle) {
  const auto it = open_results.find(port);
  // A per-port scripted result takes priority over the default one.
  const std::int32_t result = it == open_results.end() ? default_open_result : it->second;
  calls.push_back({CallKind::kOpen, port, result});
  opens.push_back({port, rx_queue, tx_queue, line_speed, result});
  // A handle is handed out and tracked as open only when the scripted result is non-negative.
  if (result >= 0) {
    handle = HandleFor(port);
    open_now.insert(handle);
  }
  return AsResult(result);
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_CloseComm(PortHandle handle) {
  calls.push_back({CallKind::kClose, static_cast<std::int32_t>(handle), 0});
  closes.push_back(handle);
  if (const auto it = open_now.find(handle); it != open_now.end()) open_now.erase(it);
  // Closing drops any unread answer bytes, so a reopened port starts with nothing pending.
  pending_.clear();
  return PortResult::Ok();
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) {
  calls.push_back({CallKind::kFlush, static_cast<std::int32_t>(handle), selector});
  flushes.push_back({handle, selector});
  if (selector == kFlushReceive) pending_.clear();
  return flush_result == 0 ? PortResult::Failed(PortFailure::kOther, EIO) : PortResult::Ok();
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_WriteComm(PortHandle handle,
                                                            std::span<const std::uint8_t> bytes) {
  calls.push_back({CallKind::kWrite, static_cast<std::int32_t>(handle),
                   static_cast<std::int32_t>(bytes.size())});
  // A scripted write result short-circuits everything: the bytes are not recorded and no answer is
  // queued.
  if (write_result) return AsResult(*write_result);
  writes.emplace_back(bytes.begin(), bytes.end());
  if (clock != nullptr) write_times_ms.push_back(clock->Milliseconds());

  // The answer is chosen in order: the oldest queued answer first, then the responder, and
  // otherwise none.
  std::vector<std::uint8_t> answer;
  if (!queued_.empty()) {
    answer = std::move(queued_.front());
    queued_.pop_front();
  } else if (responder_) {
    answer = responder_(bytes);
  }
  // The answer bytes join whatever is still unread, so later reads can return them in pieces.
  pending_.insert(pending_.end(), answer.begin(), answer.end());
  // A successful write always reports every byte as written.
  return PortResult::Ok(static_cast<std::int32_t>(bytes.size()));
}

PortResult ScriptedPortLibrary::ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer,
                                               std::int64_t /*wait_ms*/) {
  // The wait is ignored, so a read returns at once with whatever is pending.
  return VexaUsbSerialEx_ReadComm(handle, buffer);
}

PortResult ScriptedPortLibrary::VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) {
  // Returns at most as many bytes as the buffer holds; with nothing pending, the read succeeds
  // with 0 bytes.
  const std::size_t n = std::min(buffer.size(), pending_.size());
  std::copy_n(pending_.begin(), n, buffer.begin());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  const auto result = static_cast<std::int32_t>(n);
  calls.push_back({CallKind::kRead, static_cast<std::int32_t>(handle), result});
  return PortResult::Ok(result);
}

}  // namespace vlx::test
