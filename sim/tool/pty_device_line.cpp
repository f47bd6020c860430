/*
 * Adapts a pseudo-terminal and a watch on its slave's opens and closes to the DeviceLine
 * interface. Reads and writes go to the master and peer events come from the watch. Replace closes
 * the pseudo-terminal and opens a fresh one, passing its new slave path to the listener.
 */
#include "sim/tool/pty_device_line.h"

namespace vlx::sim {

bool PtyDeviceLine::Open() {
  if (!pty_.Open(PseudoTerminal::SlaveSettings::kRaw)) return false;
  // Without the watch, sessions still end on the hang-up that poll() reports.
  watch_.Start(pty_.SlavePath());
  if (on_new_path_) on_new_path_(pty_.SlavePath());
  return true;
}

int PtyDeviceLine::Read(std::span<std::uint8_t> buffer, int timeout_ms) {
  const int got = pty_.Read(buffer, timeout_ms);
  // The pseudo-terminal's no-peer and error codes map to the line's own codes, and byte counts
  // pass through unchanged.
  if (got == PseudoTerminal::kNoPeer) return kNoPeer;
  if (got < 0) return kError;
  return got;
}

bool PtyDeviceLine::Write(std::span<const std::uint8_t> bytes) { return pty_.Write(bytes); }

std::vector<DeviceLine::PeerEvent> PtyDeviceLine::TakePeerEvents() {
  std::vector<PeerEvent> events;
  for (const posix::OpenCloseWatch::Event e : watch_.Take()) {
    events.push_back(e == posix::OpenCloseWatch::Event::kOpened ? PeerEvent::kOpened : PeerEvent::kClosed);
  }
  return events;
}

bool PtyDeviceLine::Replace() {
  // The old watch stops before its slave goes away, and Open starts a new watch on the new path.
  watch_.Stop();
  pty_.Close();
  return Open();
}

}  // namespace vlx::sim
