/*
 * Turns each event from the frame decoder into a reply and a transcript entry. Noise and dropped
 * partial frames are only logged. A framed request gets a key built from its header, fires the
 * fault plan on that key, and is answered by the fault's forced status, a NAK for a bad sum, or
 * the base unit's own handler. Session numbers advance on the first request after construction or
 * EndSession, so entries logged before that request carry the number that session will get.
 */
#include "sim/simulated_unit.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "link/frame.h"
#include "sim/answer_damage.h"
#include "sim/commands.h"
#include "sim/hex_text.h"

namespace vlx::sim {
namespace {

// Noise and incomplete entries keep at most this many bytes as hex, while byte_count records the
// full length.
constexpr std::size_t kShownBytes = 64;

// Command and sub come from frame bytes 1 and 2, and the data lies between the header and the
// trailing overhead, so the frame must hold at least kFrameOverhead bytes. A pass-through request
// also records the inner command and sub, and only when its data is at least a header long.
ExchangeKey KeyOf(std::span<const std::uint8_t> frame, std::uint64_t exchange, std::uint32_t session) {
  ExchangeKey key;
  key.exchange = exchange;
  key.session = session;
  key.command = frame[1];
  key.sub = frame[2];
  const auto data = frame.subspan(kHeaderSize, frame.size() - kFrameOverhead);
  if (key.command == kCommandPassThrough && key.sub == kSubPassThrough && data.size() >= kHeaderSize) {
    key.pass_through = true;
    key.inner_command = data[1];
    key.inner_sub = data[2];
  }
  return key;
}

}  // namespace

SimulatedUnit::SimulatedUnit(LineTiming timing) : timing_(timing) {}

Reply SimulatedUnit::OnEvent(const DecoderEvent& event, std::int64_t now_us) {
  if (event.kind == DecoderEvent::Kind::kNoise) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::kNoise;
    // Before the session's first request, session_ still holds the previous number, so noise is
    // filed under the next one, which Answer will open.
    entry.session = session_has_traffic_ ? session_ : session_ + 1;
    entry.time_us = now_us;
    entry.byte_count = event.bytes.size();
    entry.bytes = HexBytes(std::span(event.bytes).first(std::min(kShownBytes, event.bytes.size())));
    transcript_.Add(std::move(entry));
    return {};
  }
  return Answer(event, now_us);
}

Reply SimulatedUnit::Answer(const DecoderEvent& event, std::int64_t now_us) {
  if (!session_has_traffic_) {
    session_has_traffic_ = true;
    ++session_;
  }
  const std::span<const std::uint8_t> frame(event.bytes);
  // Only kFrame counts as a matching sum; any other kind reaching here is treated as a bad sum.
  const bool sum_ok = event.kind == DecoderEvent::Kind::kFrame;
  // The exchange counter advances for every request, faulted or refused ones included, and keeps
  // counting across sessions.
  const ExchangeKey key = KeyOf(frame, ++exchanges_, session_);
  const FaultPlan::Firing firing = faults_.Fire(key);
  const FaultActions& actions = firing.actions;

  TranscriptEntry entry;
  entry.exchange = key.exchange;
  entry.session = key.session;
  entry.time_us = now_us;
  entry.command = key.command;
  entry.sub = key.sub;
  entry.target = key.pass_through ? "rf" : "base";
  entry.name = key.pass_through ? CommandName(true, key.inner_command, key.inner_sub)
                                : CommandName(false, key.command, key.sub);
  if (key.pass_through) entry.inner_command = key.inner_command;
  entry.block = key.Block();
  entry.request_size = frame.size();
  entry.request_sum_ok = sum_ok;
  entry.faults = firing.texts;

  Reply reply;
  std::vector<std::uint8_t> answer;
  // Precedence runs no-answer fault, then forced status, then bad sum, then genuine handling, so a
  // fault still acts on a request whose sum is wrong.
  if (actions.no_answer) {
    entry.result = "no answer (fault)";
  } else if (actions.status) {
    // A forced status carries data_size zero bytes, or no data when data_size is unset.
    answer = FrameAnswer(key.command, *actions.status,
                         std::vector<std::uint8_t>(actions.data_size.value_or(0), 0x00));
    entry.result = "refused (fault): status " + HexValue(*actions.status);
  } else if (!sum_ok) {
    answer = FrameAnswer(key.command, kStatusNak, {});
    entry.result = "refused: request sum";
  } else {
    const BaseAnswer base = base_.Handle(frame, AnswerShaping{actions.inner_status, actions.data_size});
    answer = base.frame;
    entry.result = base.result;
    entry.accepted = base.accepted;
    if (base.pass_through) {
      entry.inner_status = base.inner_status;
      // Only pass-through answers are delayed: inner request bytes over the internal link, the
      // flash-write time when a block was programmed, and the inner answer bytes back. Base-only
      // answers keep a delay of 0.
      reply.delay_us = timing_.BytesUs(base.inner_request_size) +
                       (base.programmed ? timing_.FlashWriteUs() : 0) +
                       timing_.BytesUs(base.inner_answer_size);
    }
  }

  if (!answer.empty()) {
    // The status is taken before DamageAnswer, so the transcript shows the status the unit meant
    // to send.
    entry.status = answer[2];
    DamagedAnswer damaged = DamageAnswer(std::move(answer), actions);
    reply.bytes = std::move(damaged.bytes);
    reply.vanish = damaged.vanish;
    entry.answer_us = now_us + reply.delay_us;
  } else if (actions.vanish) {
    reply.vanish = true;
  }
  // This is the size after damage, which may be fewer bytes than were framed.
  entry.answer_size = reply.bytes.size();
  entry.vanished = reply.vanish;
  transcript_.Add(std::move(entry));
  return reply;
}

void SimulatedUnit::NoteIncomplete(std::span<const std::uint8_t> bytes, std::int64_t now_us) {
  if (bytes.empty()) return;
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::kIncomplete;
  entry.session = session_has_traffic_ ? session_ : session_ + 1;
  entry.time_us = now_us;
  entry.byte_count = bytes.size();
  entry.bytes = HexBytes(bytes.first(std::min(kShownBytes, bytes.size())));
  transcript_.Add(std::move(entry));
}

// Both modules are reset even when the session carried no requests. In that case nothing is logged
// and false is returned.
bool SimulatedUnit::EndSession(std::int64_t now_us) {
  base_.ResetSession();
  rf_.ResetSession();
  if (!session_has_traffic_) return false;
  session_has_traffic_ = false;
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::kSessionEnd;
  entry.session = session_;
  entry.time_us = now_us;
  transcript_.Add(std::move(entry));
  return true;
}

// When the transcript is not kept, it holds only the entries not yet forgotten, while exchanges
// and sessions still count everything.
nlohmann::ordered_json SimulatedUnit::Report() const {
  return nlohmann::ordered_json{{"transcript", EntriesJson(transcript_)},
                        {"final_state", FinalStateJson(base_, rf_)},
                        {"exchanges", exchanges_},
                        {"sessions", session_}};
}

}  // namespace vlx::sim
