/*
 * Turns a Transcript's entries and a unit's final state into text and JSON. Describe gives one
 * line per entry for logs, and EntriesJson gives one object per entry with fields that depend on
 * its kind. FinalStateJson reads the base unit and RF module and summarises flash per bank and per
 * block through sums and ContentHash fingerprints. Times are stored in microseconds and shown in
 * milliseconds.
 */
#include "sim/transcript.h"

#include <nlohmann/json.hpp>

#include "link/hex_format.h"
#include "sim/base_unit.h"
#include "sim/hex_text.h"
#include "sim/rf_module.h"

namespace vlx::sim {
namespace {

// Every Kind has a case, so '?' is returned only for a value outside the enum.
const char* KindName(TranscriptEntry::Kind kind) {
  switch (kind) {
    case TranscriptEntry::Kind::kExchange: return "exchange";
    case TranscriptEntry::Kind::kNoise: return "noise";
    case TranscriptEntry::Kind::kIncomplete: return "incomplete";
    case TranscriptEntry::Kind::kSessionEnd: return "session-end";
  }
  return "?";
}

const char* VerifyName(VerifyState state) {
  switch (state) {
    case VerifyState::kNever: return "never";
    case VerifyState::kPassed: return "passed";
    case VerifyState::kFailed: return "failed";
  }
  return "?";
}

double Ms(std::int64_t us) { return static_cast<double>(us) / 1000.0; }

// Uses integer arithmetic, so no floating-point rounding; the fraction is padded to three digits,
// e.g. 5 us gives '0.005 ms' and 1234567 us gives '1234.567 ms'.
std::string MsText(std::int64_t us) {
  const std::int64_t whole = us / 1000;
  std::string frac = std::to_string(us % 1000 < 0 ? -(us % 1000) : us % 1000);
  frac.insert(frac.begin(), 3 - frac.size(), '0');
  return std::to_string(whole) + "." + frac + " ms";
}

}  // namespace

// The pointers point into entries_; a later Add that reallocates, or Clear, leaves them dangling.
std::vector<const TranscriptEntry*> Transcript::Exchanges() const {
  std::vector<const TranscriptEntry*> out;
  for (const TranscriptEntry& entry : entries_) {
    if (entry.kind == TranscriptEntry::Kind::kExchange) out.push_back(&entry);
  }
  return out;
}

// An exchange line adds its block only for writes and verifies, '[no answer]' when answer_us is
// unset, and one '{fault ...}' per fault that fired; noise and incomplete lines give the byte
// count and hex bytes.
std::string Describe(const TranscriptEntry& e) {
  std::string line;
  switch (e.kind) {
    case TranscriptEntry::Kind::kExchange:
      line = "#" + std::to_string(e.exchange) + " s" + std::to_string(e.session) + " " +
             MsText(e.time_us) + " " + e.target + " " + e.name;
      if (e.block) line += " block " + std::to_string(*e.block);
      line += ": " + e.result;
      if (e.status) line += " [status " + HexValue(*e.status) + "]";
      if (!e.answer_us) line += " [no answer]";
      if (e.vanished) line += " [vanished]";
      for (const std::string& f : e.faults) line += " {fault " + f + "}";
      return line;
    case TranscriptEntry::Kind::kNoise:
    case TranscriptEntry::Kind::kIncomplete:
      return std::string(KindName(e.kind)) + " " + MsText(e.time_us) + " " +
             std::to_string(e.byte_count) + " bytes: " + e.bytes;
    case TranscriptEntry::Kind::kSessionEnd:
      return "session " + std::to_string(e.session) + " ended " + MsText(e.time_us);
  }
  // Reached only for a Kind outside the enum, giving an empty line.
  return line;
}

// Every object has kind, session and time_ms. Exchanges add the request and answer fields, noise
// and incomplete entries add their byte count and hex bytes, and session ends add nothing.
// Optional fields are left out when unset, except answer_ms, which is written as null so that a
// missing answer stays visible.
nlohmann::ordered_json EntriesJson(const Transcript& transcript) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const TranscriptEntry& e : transcript.entries()) {
    nlohmann::ordered_json j;
    j["kind"] = KindName(e.kind);
    j["session"] = e.session;
    j["time_ms"] = Ms(e.time_us);
    if (e.kind == TranscriptEntry::Kind::kExchange) {
      j["exchange"] = e.exchange;
      j["target"] = e.target;
      j["command"] = e.name;
      j["command_byte"] = HexValue(e.command);
      j["sub"] = HexValue(e.sub);
      if (e.inner_command) j["inner_command"] = HexValue(*e.inner_command);
      if (e.block) j["block"] = *e.block;
      j["request_bytes"] = e.request_size;
      j["request_sum_ok"] = e.request_sum_ok;
      j["accepted"] = e.accepted;
      j["result"] = e.result;
      if (e.answer_us) {
        j["answer_ms"] = Ms(*e.answer_us);
      } else {
        j["answer_ms"] = nullptr;
      }
      if (e.status) j["status"] = HexValue(*e.status);
      if (e.inner_status) j["inner_status"] = HexValue(*e.inner_status);
      j["answer_bytes"] = e.answer_size;
      j["faults"] = e.faults;
      if (e.vanished) j["vanished"] = true;
    } else if (e.kind != TranscriptEntry::Kind::kSessionEnd) {
      j["byte_count"] = e.byte_count;
      j["bytes"] = e.bytes;
    }
    out.push_back(std::move(j));
  }
  return out;
}

// Starts from the FNV-1a 64-bit offset basis; for each byte it XORs the byte in and multiplies by
// the FNV prime, wrapping modulo 2^64. Empty input gives the offset basis itself.
std::string ContentHash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return FormatHex(hash, 16, HexCase::kLower);
}

nlohmann::ordered_json FinalStateJson(const BaseUnit& base, const RfModule& rf) {
  nlohmann::ordered_json j;
  j["serial_number"] = HexValue(base.serial_number(), 8);
  j["region"] = RegionOfSerial(base.serial_number());
  // The field is always present: null when no closing code is set.
  if (base.closing_code()) {
    j["closing_code"] = PrintableOrHex(*base.closing_code());
  } else {
    j["closing_code"] = nullptr;
  }
  j["closings"] = base.closings();
  j["boot_flag"] = rf.boot_flag();
  j["boot_flag_status"] = rf.boot_flag_status();
  j["active_bank"] = rf.active_bank();
  j["swaps"] = rf.swaps();

  nlohmann::ordered_json banks = nlohmann::ordered_json::array();
  // Bank b covers blocks b*kBootBankBlocks to b*kBootBankBlocks+kBootBankBlocks-1. Its hash is
  // over those blocks' bytes concatenated in order, so it changes when any block in the bank does.
  for (std::size_t bank = 0; bank < 2; ++bank) {
    std::vector<std::uint8_t> content;
    nlohmann::ordered_json sums = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kBootBankBlocks; ++i) {
      const std::size_t block = bank * kBootBankBlocks + i;
      const auto bytes = rf.Block(block);
      content.insert(content.end(), bytes.begin(), bytes.end());
      sums.push_back(rf.BlockSum(block));
    }
    banks.push_back({{"bank", bank},
                     {"blocks", {bank * kBootBankBlocks, bank * kBootBankBlocks + kBootBankBlocks - 1}},
                     {"active", static_cast<int>(bank) == rf.active_bank()},
                     {"block_sums", sums},
                     {"fnv1a64", ContentHash(content)}});
  }
  j["banks"] = banks;

  nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
  // One entry per flash block, in block order; Block's bytes are copied into a vector because
  // ContentHash takes one.
  for (std::size_t block = 0; block < kFlashBlockCount; ++block) {
    const FlashBlockState& state = rf.blocks()[block];
    const auto bytes = rf.Block(block);
    blocks.push_back({{"block", block},
                      {"sum", rf.BlockSum(block)},
                      {"fnv1a64", ContentHash(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))},
                      {"writes", state.writes},
                      {"last_verify", VerifyName(state.last_verify)}});
  }
  j["blocks"] = blocks;
  return j;
}

}  // namespace vlx::sim
