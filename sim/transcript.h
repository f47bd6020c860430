// What the simulated unit saw and did: every request and answer with its time, decoded, and
// the unit's final state, as JSON for scripts and people.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vlx::sim {

class BaseUnit;
class RfModule;

struct TranscriptEntry {
  enum class Kind {
    kExchange,    // a request and what came of it
    kNoise,       // bytes before a start byte, belonging to no request
    kIncomplete,  // a request that stopped arriving and was dropped unanswered
    kSessionEnd,  // the connection closed (or the device vanished)
  };
  Kind kind = Kind::kExchange;
  std::uint64_t exchange = 0;  // counted from 1 over the unit's life (kExchange)
  std::uint32_t session = 0;   // connections that carried requests, counted from 1
  std::int64_t time_us = 0;    // request complete (or the event's time)
  std::optional<std::int64_t> answer_us;  // first answer byte on the line

  // kExchange: the request.
  std::string target;  // "base" or "rf"
  std::string name;    // command name (commands.h) or "0xHH"
  std::uint8_t command = 0;
  std::uint8_t sub = 0;
  std::optional<std::uint8_t> inner_command;
  std::optional<std::uint8_t> block;  // flash block of a write or verify
  std::size_t request_size = 0;       // bytes on the line with its sum
  bool request_sum_ok = true;
  // What came of it.
  // The unit (and for pass-through the RF module) accepted and did what was asked, whatever
  // then happened to the answer on the line.
  bool accepted = false;
  std::string result;
  std::optional<std::uint8_t> status;        // status byte of the answer as sent
  std::optional<std::uint8_t> inner_status;  // status byte of the RF module's answer
  std::size_t answer_size = 0;               // answer bytes on the line (noise included)
  std::vector<std::string> faults;           // texts of the faults that fired
  bool vanished = false;

  // kNoise / kIncomplete: the bytes (hex, the first 64 of them).
  std::string bytes;
  std::size_t byte_count = 0;
};

class Transcript {
 public:
  void Add(TranscriptEntry entry) { entries_.push_back(std::move(entry)); }
  [[nodiscard]] const std::vector<TranscriptEntry>& entries() const { return entries_; }
  // Only the exchanges, in order.
  [[nodiscard]] std::vector<const TranscriptEntry*> Exchanges() const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<TranscriptEntry> entries_;
};

// One line for a person: "#12 s2 1234.567 ms rf write block 9: written ... [faults]".
std::string Describe(const TranscriptEntry& entry);

// The entries as a JSON array.
nlohmann::ordered_json EntriesJson(const Transcript& transcript);

// The unit's state as JSON: serial number and region, closing code, boot flag, active bank,
// each bank's block sums and content hash, and per flash block its sum, writes and last
// verification. Raw flash content is never dumped.
nlohmann::ordered_json FinalStateJson(const BaseUnit& base, const RfModule& rf);

// 64-bit FNV-1a of `bytes`, as 16 lower-case hex digits: a short fingerprint of flash content.
std::string ContentHash(const std::vector<std::uint8_t>& bytes);

}  // namespace vlx::sim
