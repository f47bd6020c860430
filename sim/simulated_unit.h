// The simulated base unit with its RF module as one serial peer: takes the requests that the
// frame decoder assembled, answers them as the unit would (faults applied), tells the
// transport how long the unit takes before its answer starts, and keeps the transcript.
// Transports (the in-process port library, the pseudo-terminal server) own the byte stream
// and the clock; this class owns no time of its own and is not thread-safe.
//
// Malformed requests: bytes before a start byte are noise and get no answer; a frame whose
// sum does not match is refused with status 0x15 (command byte as received, no data); a frame
// that stops arriving is dropped by its transport unanswered.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/base_unit.h"
#include "sim/fault_plan.h"
#include "sim/frame_decoder.h"
#include "sim/line_timing.h"
#include "sim/rf_module.h"
#include "sim/transcript.h"

namespace vlx::sim {

// What the unit sends back for one request.
struct Reply {
  std::vector<std::uint8_t> bytes;  // empty: no answer
  // From the request's last byte to the answer's first: the trip over the internal link to
  // the RF module and back, and the flash-write time.
  std::int64_t delay_us = 0;
  // The device vanishes once `bytes` are out (they are only the part sent before).
  bool vanish = false;
};

class SimulatedUnit {
 public:
  explicit SimulatedUnit(LineTiming timing = {});
  SimulatedUnit(const SimulatedUnit&) = delete;
  SimulatedUnit& operator=(const SimulatedUnit&) = delete;

  BaseUnit& base_unit() { return base_; }
  RfModule& rf_module() { return rf_; }
  FaultPlan& faults() { return faults_; }
  LineTiming& timing() { return timing_; }
  [[nodiscard]] const BaseUnit& base_unit() const { return base_; }
  [[nodiscard]] const RfModule& rf_module() const { return rf_; }
  [[nodiscard]] const LineTiming& timing() const { return timing_; }
  [[nodiscard]] const Transcript& transcript() const { return transcript_; }
  // Whether the transcript is kept for the unit's life (the default, for the report and the
  // tests) or only until its transport has passed the entries on (ForgetTranscript), so that
  // a unit served for days holds no more than the entries not yet passed on.
  void KeepTranscript(bool keep) { keep_transcript_ = keep; }
  [[nodiscard]] bool keeps_transcript() const { return keep_transcript_; }
  // Drops the entries made so far, unless the transcript is kept.
  void ForgetTranscript() {
    if (!keep_transcript_) transcript_.Clear();
  }

  // Handles what the decoder reported; `now_us` is when the event's last byte arrived.
  Reply OnEvent(const DecoderEvent& event, std::int64_t now_us);
  // Notes a request that stopped arriving and was dropped.
  void NoteIncomplete(std::span<const std::uint8_t> bytes, std::int64_t now_us);
  // The connection closed: modes reset, flash and boot flag kept. Returns true when the
  // connection carried requests (only those count as sessions).
  bool EndSession(std::int64_t now_us);

  [[nodiscard]] std::uint64_t exchanges() const { return exchanges_; }
  [[nodiscard]] std::uint32_t sessions() const { return session_; }

  // The transcript and the final state: {"transcript": [...], "final_state": {...}}.
  [[nodiscard]] nlohmann::ordered_json Report() const;

 private:
  Reply Answer(const DecoderEvent& event, std::int64_t now_us);

  LineTiming timing_;
  RfModule rf_;
  BaseUnit base_{rf_};
  FaultPlan faults_;
  Transcript transcript_;
  bool keep_transcript_ = true;
  std::uint64_t exchanges_ = 0;
  std::uint32_t session_ = 0;
  bool session_has_traffic_ = false;
};

}  // namespace vlx::sim
