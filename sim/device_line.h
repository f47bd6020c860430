// The device's end of a serial line, as the unit server sees it: what a pseudo-terminal's
// master side offers (the tool adapts one), or an in-process pipe in tests.
#pragma once

#include <cstdint>
#include <span>
#include <optional>
#include <vector>

namespace vlx::sim {

class DeviceLine {
 public:
  static constexpr int kError = -1;   // the line failed
  static constexpr int kNoPeer = -2;  // nobody has the other end open

  virtual ~DeviceLine() = default;

  // Waits up to `timeout_ms` for the first byte, then returns the bytes waiting, at most
  // buffer.size(): a count above 0, 0 on timeout, kNoPeer (at once) or kError.
  virtual int Read(std::span<std::uint8_t> buffer, int timeout_ms) = 0;
  // Hands all of `bytes` to the peer; false when none is there or the line failed.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // The device vanishes: the line is cut so that the peer sees a hang-up, and a new one
  // takes its place for whoever comes next. False when no new line can be made.
  virtual bool Replace() = 0;

  // Opens and closes of the peer's end since the last call, in the order they happened, for a
  // line that can see them (TracksPeer()); a session then ends exactly when the last open is
  // closed, however quickly the peer opens again. A line that cannot see them reports a
  // session's end only through kNoPeer, and misses a close that a new open follows at once.
  enum class PeerEvent { kOpened, kClosed };
  [[nodiscard]] virtual bool TracksPeer() const { return false; }
  virtual std::vector<PeerEvent> TakePeerEvents() { return {}; }
  // Whether any process holds the peer's end open right now, for a line that can tell;
  // nothing otherwise. Events alone can mislead: the system merges identical consecutive
  // ones, so a third party's open next to the updater's may arrive as a single open.
  [[nodiscard]] virtual std::optional<bool> PeerPresent() const { return std::nullopt; }
};

}  // namespace vlx::sim
