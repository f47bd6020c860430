/*
 * Parses fault texts into Fault records and decides which of them fire for a request. ParseFault
 * splits the text on ':' into key or key=value items that fill selectors and actions.
 * Fault::Matches tests the selectors against an ExchangeKey but does not look at unit or times.
 * FaultPlan::Fire checks times, counts firings and merges the actions of every matching fault in
 * plan order.
 */
#include "sim/fault_plan.h"

#include <limits>

#include "sim/hex_text.h"

namespace vlx::sim {
namespace {

template <typename T>
std::optional<T> Narrow(std::optional<std::uint64_t> v) {
  if (!v) return std::nullopt;
  // Only called after ParseUnsigned has range-checked the value to fit T, so the cast does not
  // truncate.
  return static_cast<T>(*v);
}

}  // namespace

std::optional<std::uint8_t> ExchangeKey::Block() const {
  // Only a pass-through write or verify has a block, and the block is the inner sub byte.
  if (pass_through && (inner_command == kCmdWriteBlock || inner_command == kCmdVerifyBlock)) {
    return inner_sub;
  }
  return std::nullopt;
}

void FaultActions::Merge(const FaultActions& other) {
  // Flags combine by or, while any value that other sets replaces ours.
  no_answer = no_answer || other.no_answer;
  if (other.status) status = other.status;
  if (other.inner_status) inner_status = other.inner_status;
  bad_sum = bad_sum || other.bad_sum;
  // wrong_command and vanish carry their companion value with them, so a later bare wrong-command
  // resets an earlier command byte to the default flip.
  if (other.wrong_command) {
    wrong_command = true;
    command = other.command;
  }
  if (other.short_by) short_by = other.short_by;
  if (other.length_excess) length_excess = other.length_excess;
  if (other.noise) noise = other.noise;
  if (other.vanish) {
    vanish = true;
    vanish_after = other.vanish_after;
  }
  if (other.data_size) data_size = other.data_size;
}

bool Fault::Matches(const ExchangeKey& key) const {
  if (exchange && *exchange != key.exchange) return false;
  if (session && *session != key.session) return false;
  if (named_command) {
    if (named_command->rf) {
      // An RF name needs a pass-through whose inner command matches; the outer command is not
      // looked at.
      if (!key.pass_through || key.inner_command != named_command->command) return false;
    } else {
      if (key.command != named_command->command) return false;
      if (named_command->sub && key.sub != *named_command->sub) return false;
    }
  }
  // A raw code matches either the outer command or a pass-through's inner command, so cmd=0x9D
  // matches update mode and every pass-through frame.
  if (raw_command && key.command != *raw_command &&
      !(key.pass_through && key.inner_command == *raw_command)) {
    return false;
  }
  if (block) {
    const auto b = key.Block();
    // A block selector never matches a request without a block, such as serial.
    if (!b || *b != *block) return false;
  }
  return true;
}

FaultParseResult ParseFault(std::string_view text) {
  Fault fault;
  fault.text = std::string(text);
  bool any_action = false;
  // Every error returns an empty fault together with a message.
  auto fail = [](std::string message) { return FaultParseResult{std::nullopt, std::move(message)}; };

  std::string_view rest = text;
  for (;;) {
    const std::size_t colon = rest.find(':');
    // When find returns npos, the item takes the rest, so the last item runs to the end of the
    // text.
    const std::string_view item = rest.substr(0, colon);
    const std::size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::optional<std::string_view> value =
        eq == std::string_view::npos ? std::nullopt : std::optional(item.substr(eq + 1));
    const std::string shown(item);

    // Yields nullopt for a missing value or for one outside [low, high], and the caller turns that
    // into an error.
    auto number = [&](std::uint64_t low, std::uint64_t high) -> std::optional<std::uint64_t> {
      return value ? ParseUnsigned(*value, low, high) : std::nullopt;
    };
    auto optional_number = [&](std::uint64_t fallback, std::uint64_t low,
                               std::uint64_t high) -> std::optional<std::uint64_t> {
      // A missing value takes the fallback, but a value that is given and out of range still
      // fails.
      return value ? ParseUnsigned(*value, low, high) : std::optional(fallback);
    };
    auto bad = [&](const char* expected) {
      return "fault '" + fault.text + "': item '" + shown + "' " + expected;
    };

    // Rejects an empty text and any empty item, e.g. "serial::bad-sum" or a trailing ':'.
    if (item.empty()) return fail("fault '" + fault.text + "': empty item");
    if (key == "exchange") {
      fault.exchange = number(1, std::numeric_limits<std::uint64_t>::max());
      if (!fault.exchange) return fail(bad("needs a number from 1"));
    } else if (key == "session") {
      fault.session = Narrow<std::uint32_t>(number(1, std::numeric_limits<std::uint32_t>::max()));
      if (!fault.session) return fail(bad("needs a number from 1"));
    } else if (key == "unit") {
      fault.unit = Narrow<std::uint32_t>(number(1, std::numeric_limits<std::uint32_t>::max()));
      if (!fault.unit) return fail(bad("needs a unit number from 1"));
    } else if (key == "times") {
      fault.times = Narrow<std::uint32_t>(number(1, std::numeric_limits<std::uint32_t>::max()));
      if (!fault.times) return fail(bad("needs a number from 1"));
    } else if (key == "block") {
      fault.block = Narrow<std::uint8_t>(number(0, 255));
      if (!fault.block) return fail(bad("needs a block number 0 to 255"));
    } else if (key == "cmd" || key == "command") {
      if (!value) return fail(bad("needs a command name or code"));
      // A name is tried before a number.
      if (auto named = CommandByName(*value)) {
        fault.named_command = named;
      } else if (auto raw = ParseUnsigned(*value, 0, 255)) {
        fault.raw_command = static_cast<std::uint8_t>(*raw);
      } else {
        return fail(bad("names no command"));
      }
    } else if (!value && CommandByName(key)) {
      fault.named_command = CommandByName(key);
    } else if (key == "no-answer" && !value) {
      fault.actions.no_answer = true;
      any_action = true;
    } else if (key == "status") {
      fault.actions.status = Narrow<std::uint8_t>(number(0, 255));
      if (!fault.actions.status) return fail(bad("needs a status byte, e.g. status=0x15"));
      any_action = true;
    } else if (key == "inner-status" || key == "inner-refusal") {
      // A bare inner-status refuses with 0x15.
      fault.actions.inner_status = Narrow<std::uint8_t>(optional_number(0x15, 0, 255));
      if (!fault.actions.inner_status) return fail(bad("needs a status byte 0 to 0xFF"));
      any_action = true;
    } else if (key == "bad-sum" && !value) {
      fault.actions.bad_sum = true;
      any_action = true;
    } else if (key == "wrong-command") {
      fault.actions.wrong_command = true;
      if (value) {
        fault.actions.command = Narrow<std::uint8_t>(number(0, 255));
        if (!fault.actions.command) return fail(bad("needs a command byte 0 to 0xFF"));
      }
      any_action = true;
    } else if (key == "short") {
      fault.actions.short_by = optional_number(3, 1, kMaxFaultDataSize + 7);
      if (!fault.actions.short_by) return fail(bad("needs a count of bytes from 1"));
      any_action = true;
    } else if (key == "long-length") {
      fault.actions.length_excess = optional_number(16, 1, 65535);
      if (!fault.actions.length_excess) return fail(bad("needs a count from 1 to 65535"));
      any_action = true;
    } else if (key == "noise") {
      fault.actions.noise = optional_number(4, 1, kMaxNoiseBytes);
      if (!fault.actions.noise) return fail(bad("needs a count from 1"));
      any_action = true;
    } else if (key == "vanish") {
      fault.actions.vanish = true;
      if (value) {
        fault.actions.vanish_after = number(0, kMaxFaultDataSize + 7);
        if (!fault.actions.vanish_after) return fail(bad("needs a count of bytes"));
      }
      any_action = true;
    } else if (key == "oversize" || key == "undersize") {
      // Oversize and undersize share one field with different defaults (3000 and 8), and the last
      // one given wins, as with any repeated key.
      fault.actions.data_size = optional_number(key == "oversize" ? 3000 : 8, 0, kMaxFaultDataSize);
      if (!fault.actions.data_size) {
        return fail(bad(("needs a data size 0 to " + std::to_string(kMaxFaultDataSize)).c_str()));
      }
      any_action = true;
    } else {
      return fail("fault '" + fault.text + "': unknown item '" + shown + "'");
    }

    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // Selectors alone are rejected, because a fault must name at least one action.
  if (!any_action) return fail("fault '" + fault.text + "': names no action (e.g. no-answer, status=0x15)");
  return FaultParseResult{std::move(fault), {}};
}

FaultPlan::Firing FaultPlan::Fire(const ExchangeKey& key) {
  Firing firing;
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    // A fault that has used up its times is skipped before matching, and an exchange that does not
    // match uses none of them.
    if (fault.times && fired_[i] >= *fault.times) continue;
    if (!fault.Matches(key)) continue;
    ++fired_[i];
    // On a conflict, the value of the fault that comes later in the plan wins.
    firing.actions.Merge(fault.actions);
    firing.texts.push_back(fault.text);
  }
  return firing;
}

}  // namespace vlx::sim
