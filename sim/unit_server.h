// Serves the simulated unit on a device line, one connection (session) after another: reads
// the peer's bytes, assembles requests, and writes the unit's answers, paced to the line
// speed when the unit's timing emulates it. A session ends when the peer closes its end; the
// unit's modes reset then, its flash and boot flag stay. Only connections that carried
// requests count as sessions (a test-open that sends nothing does not). A line that tracks
// its peer's opens and closes gives exact session ends; otherwise a hang-up marks them.
//
// With line-speed emulation a request is taken as complete no earlier than its first byte's
// arrival plus its own time on the line, and an answer's bytes are written no earlier than
// the line would have carried them, so the peer sees the unit's real pace.
#pragma once

#include <cstdint>
#include <functional>

#include "link/clock.h"
#include "sim/device_line.h"
#include "sim/frame_decoder.h"
#include "sim/simulated_unit.h"

namespace vlx::sim {

// Pause between looks while no peer has the line open.
inline constexpr int kNoPeerPollMs = 50;
// Longest single wait for bytes, so that a stop request is seen quickly.
inline constexpr int kReadPollMs = 50;
// After a 'vanish' fault the line is cut this long after the last byte went out, so that the
// peer can read the part of the answer that was sent (as it would from a driver's buffer).
inline constexpr std::int32_t kVanishLingerMs = 1000;
// Answers are written in pieces of this many bytes when the line is emulated (about 8 ms).
inline constexpr std::size_t kPacedChunk = 16;

class UnitServer {
 public:
  enum class Outcome { kStopped, kSessionsDone, kLineFailed };

  UnitServer(SimulatedUnit& unit, DeviceLine& line, Clock& clock);

  // Called with every transcript entry as it is made (for a live log).
  void SetObserver(std::function<void(const TranscriptEntry&)> observer) { observer_ = std::move(observer); }

  // Serves until `should_stop` returns true (asked at least every kReadPollMs), until
  // `max_sessions` sessions have ended (0: no limit), or until the line fails.
  Outcome Serve(const std::function<bool()>& should_stop, std::uint32_t max_sessions = 0);

  [[nodiscard]] std::uint32_t sessions_served() const { return sessions_; }

 private:
  std::int64_t NowUs() const;
  void SleepUntil(std::int64_t us);
  void Handle(std::span<const std::uint8_t> bytes, std::int64_t now_us);
  // Puts a reply on the line; false when the device vanished with it.
  bool Send(const Reply& reply, std::int64_t request_done_us);
  void EndSession(std::int64_t now_us);
  // Applies the peer's opens and closes; tells whether its last open was closed before the
  // bytes that came with them (a reopen followed) or after them (nobody has it open now).
  struct Boundaries {
    bool before = false;
    bool after = false;
  };
  Boundaries TakeBoundaries();
  void Report();

  SimulatedUnit& unit_;
  DeviceLine& line_;
  Clock& clock_;
  std::function<void(const TranscriptEntry&)> observer_;
  std::int64_t origin_ms_ = 0;
  FrameDecoder decoder_;
  std::int64_t frame_start_us_ = 0;  // first byte of the request being assembled
  std::int64_t last_rx_us_ = 0;
  std::int64_t line_free_us_ = 0;    // the unit's transmitter is busy until then
  bool peer_ = false;
  int peer_opens_ = 0;  // open ends of the peer, when the line tracks them
  bool vanished_ = false;
  std::uint32_t sessions_ = 0;
  std::size_t reported_ = 0;
};

}  // namespace vlx::sim
