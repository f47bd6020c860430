// Faults that the simulated unit injects into its answers: when (by exchange number, session,
// command, block) and what (no answer, a refusal, damage on the line, a vanishing device).
//
// Fault syntax, one fault per text, items separated by ':' (numbers decimal or 0x-hex):
//   selectors (all given must match; none given matches every exchange)
//     exchange=N     the N-th request the unit received since it started (counted from 1)
//     session=N      only in the N-th connection that carried requests (counted from 1)
//     cmd=NAME|0xHH  the request: a name below, or a command code (a base unit command, or
//                    the inner command of a pass-through frame); the bare NAME works as well
//                    names: serial, update-mode, pass-through, closing (base unit);
//                    test-mode, flash-write, flash-end, boot-flag, write, verify, boot-swap
//                    (RF module)
//     block=N        the flash block (sub byte) of a write or verify request
//     times=N        fire on the first N matching exchanges only (default: on every one)
//     unit=N         only on the N-th unit of a simulator that serves several (counted
//                    from 1); a unit's own plan never sees faults meant for another
//   actions (at least one; several combine)
//     no-answer        nothing comes back; the request is not carried out
//     status=0xHH      the base unit answers with this status and no data (with oversize or
//                      undersize: that many zero bytes); not carried out
//     inner-status[=0xHH]  (also inner-refusal) the RF module refuses with this status
//                      (default 0x15) inside a well-formed answer; not carried out
//     bad-sum          the answer's sum is wrong
//     wrong-command[=0xHH]  the answer carries another command byte (default: the request's
//                      command with its top bit flipped), sum made to agree
//     short[=K]        the last K bytes of the answer never come (default 3: the sum and one
//                      more byte), so fewer bytes follow than its length promises
//     long-length[=N]  the length field promises N more data bytes (default 16) than follow
//     noise[=N]        N bytes of noise (default 4, never a start byte) before the answer
//     vanish[=K]       the device vanishes after K bytes of the answer (default: half of it);
//                      what was sent stays readable, then the port is gone (on a
//                      pseudo-terminal: closed a second later, and a new one appears)
//     oversize[=N]     the answer's data (the inner answer's for pass-through) is N bytes
//                      (default 3000), framed consistently
//     undersize[=N]    the same with N bytes (default 8): a serial number answer too short
//   Refusals and no-answer leave the request undone; every other action damages the answer
//   of a request that was carried out.
// Examples: "verify:block=8:status=0x15", "exchange=5:no-answer",
//           "write:block=9:inner-status", "serial:undersize=20", "boot-flag:oversize=3000".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/commands.h"

namespace vlx::sim {

// Upper bound of a resized answer's data: the inner answer of a pass-through still has to fit
// the outer length field.
inline constexpr std::size_t kMaxFaultDataSize = 65535 - 7;
inline constexpr std::size_t kMaxNoiseBytes = 65536;

// What happens to one answer. Empty optionals and false flags leave it as it is.
struct FaultActions {
  bool no_answer = false;
  std::optional<std::uint8_t> status;
  std::optional<std::uint8_t> inner_status;
  bool bad_sum = false;
  bool wrong_command = false;
  std::optional<std::uint8_t> command;  // with wrong_command: the byte to send
  std::optional<std::size_t> short_by;
  std::optional<std::size_t> length_excess;
  std::optional<std::size_t> noise;
  bool vanish = false;
  std::optional<std::size_t> vanish_after;  // with vanish: bytes sent first (default half)
  std::optional<std::size_t> data_size;

  // True when the request is to be left undone.
  [[nodiscard]] bool Refuses() const { return no_answer || status || inner_status; }
  // Adds `other`'s actions; where both set a value, `other`'s wins.
  void Merge(const FaultActions& other);
};

// What a fault is matched against: one request as the unit received it.
struct ExchangeKey {
  std::uint64_t exchange = 0;
  std::uint32_t session = 0;
  std::uint8_t command = 0;
  std::uint8_t sub = 0;
  bool pass_through = false;
  std::uint8_t inner_command = 0;  // with pass_through
  std::uint8_t inner_sub = 0;
  // The flash block of a write or verify request.
  [[nodiscard]] std::optional<std::uint8_t> Block() const;
};

struct Fault {
  std::string text;  // as given, for the transcript
  std::optional<std::uint64_t> exchange;
  std::optional<std::uint32_t> session;
  std::optional<NamedCommand> named_command;
  std::optional<std::uint8_t> raw_command;
  std::optional<std::uint8_t> block;
  std::optional<std::uint32_t> times;
  std::optional<std::uint32_t> unit;  // the unit it is meant for, when several are served
  FaultActions actions;

  [[nodiscard]] bool Matches(const ExchangeKey& key) const;
};

struct FaultParseResult {
  std::optional<Fault> fault;
  std::string error;  // when fault is empty: what is wrong, naming the item
};

// Parses one fault text of the syntax above.
FaultParseResult ParseFault(std::string_view text);

class FaultPlan {
 public:
  void Add(Fault fault) {
    faults_.push_back(std::move(fault));
    fired_.push_back(0);
  }
  void Clear() {
    faults_.clear();
    fired_.clear();
  }
  [[nodiscard]] bool empty() const { return faults_.empty(); }
  [[nodiscard]] const std::vector<Fault>& faults() const { return faults_; }

  // The merged actions of every fault that matches `key` (and still has times left), and the
  // texts of those faults; counts the firing.
  struct Firing {
    FaultActions actions;
    std::vector<std::string> texts;
  };
  Firing Fire(const ExchangeKey& key);

 private:
  std::vector<Fault> faults_;
  std::vector<std::uint32_t> fired_;  // per fault: how often it fired
};

}  // namespace vlx::sim
