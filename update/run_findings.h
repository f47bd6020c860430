// What a run saw that its result does not say. The sequence result follows the protocol as it
// stands: an accepted pass-through answer is a success whatever the RF module said inside it,
// an accepted answer without data ends the sending or the verification early without a
// failure, and an empty block range sends nothing. Judging these could fail every run of a
// real module (its inner statuses for some requests are not known), so the result is kept;
// what was seen is recorded beside it, for the reports to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlx {

// Declared only: this header reaches files that include the system's own headers, whose macros
// would clash with the message box names that operator_messages.h brings.
class OperatorMessages;

enum class FindingKind {
  kInnerRefusal,       // the RF module's own answer carried a status other than accepted
  kSendingEndedEarly,  // an accepted answer without data ended the sending at `block`
  kVerifyEndedEarly,   // an accepted answer without data ended the verification at `block`
  kEmptyRange,         // the block range held no block: nothing was sent or verified
};

struct RunFinding {
  FindingKind kind = FindingKind::kInnerRefusal;
  std::string request;       // the RF request's name ("Verify"); empty for kEmptyRange
  std::int32_t block = -1;   // the image block of a block request; -1 for the others
  std::uint8_t status = 0;   // kInnerRefusal: the inner status byte
  friend bool operator==(const RunFinding&, const RunFinding&) = default;
};

// One line of English: what was seen, at which request and block. It is the text field of the
// machine-readable reports, which stay the same whatever the operator's language.
std::string FindingText(const RunFinding& finding);

// The same for a person, from the string table of `messages` (strings 1401-1405).
std::u16string FindingMessage(const RunFinding& finding, const OperatorMessages& messages);

// Name of a finding's kind for machine-readable reports ("inner_refusal", ...).
std::string FindingKindName(FindingKind kind);

// The kind that `name` stands for; false when no release writes that name.
bool FindingKindFromName(std::string_view name, FindingKind& kind);

// Whether a run's warnings close with "the unit may still run its old firmware": it reported
// success in spite of what it saw.
bool MayRunOldFirmware(const std::vector<RunFinding>& findings, bool succeeded);
// How many warnings every report of a run lists: one per finding, and that closing one.
std::size_t ReportedWarningCount(const std::vector<RunFinding>& findings, bool succeeded);

// The closing warning when a run that reports success saw any finding, for the
// machine-readable reports; a person reads string kStrMayRunOldFirmware.
inline constexpr char kMayRunOldFirmware[] =
    "the update reported success, but the unit may still run its old firmware: check its version";

}  // namespace vlx
