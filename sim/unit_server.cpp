#include "sim/unit_server.h"

#include <algorithm>
#include <array>

#include "sim/sim_port_library.h"

namespace vlx::sim {

UnitServer::UnitServer(SimulatedUnit& unit, DeviceLine& line, Clock& clock)
    : unit_(unit), line_(line), clock_(clock), origin_ms_(clock.Milliseconds()) {}

std::int64_t UnitServer::NowUs() const { return (clock_.Milliseconds() - origin_ms_) * 1000; }

void UnitServer::SleepUntil(std::int64_t us) {
  const std::int64_t wait = us - NowUs();
  if (wait > 0) clock_.PauseMs(static_cast<std::int32_t>((wait + 999) / 1000));
}

void UnitServer::Report() {
  const auto& entries = unit_.transcript().entries();
  for (; reported_ < entries.size(); ++reported_) {
    if (observer_) observer_(entries[reported_]);
  }
  if (!unit_.keeps_transcript()) {
    unit_.ForgetTranscript();
    reported_ = 0;
  }
}

UnitServer::Outcome UnitServer::Serve(const std::function<bool()>& should_stop,
                                      std::uint32_t max_sessions) {
  std::array<std::uint8_t, 4096> buffer{};
  while (!should_stop()) {
    if (max_sessions != 0 && sessions_ >= max_sessions) return Outcome::kSessionsDone;
    const int got = line_.Read(buffer, kReadPollMs);
    const std::int64_t now = NowUs();
    if (got == DeviceLine::kError) return Outcome::kLineFailed;
    const Boundaries boundaries = TakeBoundaries();
    if (boundaries.before) EndSession(now);
    if (got == DeviceLine::kNoPeer) {
      if (peer_ || boundaries.after) EndSession(now);
      // The hang-up is reported again and again while nobody is there: look gently.
      clock_.PauseMs(kNoPeerPollMs);
      continue;
    }
    peer_ = true;
    if (got == 0) {
      if (boundaries.after) EndSession(now);
      if (decoder_.InFrame() && now - last_rx_us_ > kRequestGapUs) {
        unit_.NoteIncomplete(decoder_.DropPartial(), now);
        Report();
      }
      continue;
    }
    Handle(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got)), now);
    if (boundaries.after && !vanished_) EndSession(NowUs());
    if (vanished_) {
      vanished_ = false;
      peer_opens_ = 0;
      if (!line_.Replace()) return Outcome::kLineFailed;
    }
  }
  if (peer_) EndSession(NowUs());
  return Outcome::kStopped;
}

void UnitServer::Handle(std::span<const std::uint8_t> bytes, std::int64_t now_us) {
  if (decoder_.InFrame() && now_us - last_rx_us_ > kRequestGapUs) {
    unit_.NoteIncomplete(decoder_.DropPartial(), last_rx_us_);
  }
  if (!decoder_.InFrame()) frame_start_us_ = now_us;
  last_rx_us_ = now_us;
  const LineTiming& timing = unit_.timing();
  for (const DecoderEvent& event : decoder_.Feed(bytes)) {
    if (event.kind == DecoderEvent::Kind::kNoise) {
      unit_.OnEvent(event, now_us);
      Report();
      frame_start_us_ = now_us;
      continue;
    }
    // Bytes reach a pseudo-terminal at once; the emulated line would still be carrying them.
    const std::int64_t done = std::max(now_us, frame_start_us_ + timing.BytesUs(event.bytes.size()));
    const Reply reply = unit_.OnEvent(event, done);
    Report();
    if (!Send(reply, done)) return;  // what else came never reaches a device that is gone
    frame_start_us_ = NowUs();
  }
}

bool UnitServer::Send(const Reply& reply, std::int64_t request_done_us) {
  const LineTiming& timing = unit_.timing();
  const std::int64_t start = std::max(request_done_us + reply.delay_us, line_free_us_);
  const std::span<const std::uint8_t> bytes(reply.bytes);
  const std::size_t chunk = timing.emulate_line ? kPacedChunk : std::max<std::size_t>(bytes.size(), 1);
  for (std::size_t sent = 0; sent < bytes.size(); sent += chunk) {
    const std::size_t n = std::min(chunk, bytes.size() - sent);
    // A piece goes out once the line would have carried its last byte.
    SleepUntil(start + timing.BytesUs(sent + n));
    if (!line_.Write(bytes.subspan(sent, n))) break;  // the peer left; its hang-up ends the session
  }
  line_free_us_ = start + timing.BytesUs(bytes.size());
  if (!reply.vanish) return true;
  SleepUntil(line_free_us_ + std::int64_t{kVanishLingerMs} * 1000);
  EndSession(NowUs());
  vanished_ = true;
  return false;
}

UnitServer::Boundaries UnitServer::TakeBoundaries() {
  Boundaries b;
  if (!line_.TracksPeer()) return b;
  bool closed = false;  // the last open end was closed, and no open followed yet
  const auto count = [&](const std::vector<DeviceLine::PeerEvent>& events) {
    for (const DeviceLine::PeerEvent event : events) {
      if (event == DeviceLine::PeerEvent::kOpened) {
        if (closed) b.before = true;
        closed = false;
        ++peer_opens_;
      } else if (peer_opens_ > 0 && --peer_opens_ == 0) {
        closed = true;
      }
    }
  };
  count(line_.TakePeerEvents());
  // The count is checked against who holds the port now: merged events make it wrong.
  const std::optional<bool> present = line_.PeerPresent();
  if (present && !*present && peer_opens_ > 0) {
    // Closes were merged: nobody holds the port although opens are still counted.
    peer_opens_ = 0;
    closed = true;
  } else if (present && *present && closed) {
    // Somebody holds the port although the count says the last open end was closed: it was
    // either opened again just now (that open is queued by now) or an open was merged with
    // another (a third party's beside the updater's), and the close was the third party's.
    const std::vector<DeviceLine::PeerEvent> more = line_.TakePeerEvents();
    if (more.empty() || more.front() != DeviceLine::PeerEvent::kOpened) {
      closed = false;
      peer_opens_ = 1;
    }
    count(more);
  }
  b.after = closed;
  return b;
}

void UnitServer::EndSession(std::int64_t now_us) {
  if (decoder_.InFrame()) unit_.NoteIncomplete(decoder_.DropPartial(), now_us);
  if (unit_.EndSession(now_us)) ++sessions_;
  peer_ = false;
  Report();
}

}  // namespace vlx::sim
