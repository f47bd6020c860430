// How a unit's run ended, as every runner shows it (the dialog's controller, a batch, the
// production station): the verdict, and the words a single run shows for the outcome.
#pragma once

#include <cstdint>

#include "update/update_controller.h"

namespace vlx {

enum class UnitVerdict : std::uint8_t {
  kNone,       // no run ended yet
  kSucceeded,
  kFailed,
  kSkipped,    // of another region: it got nothing but the serial-number request
};

UnitVerdict VerdictOf(RunOutcome outcome);

// The string a single run shows when it ends with `outcome` (the success text, or what is wrong
// and what to do); 0 where the words are not one string: a failed update (its code is formatted
// into string 1003), an image that did not load (the loader has said why) and no run.
std::uint32_t OutcomeMessageId(RunOutcome outcome);

}  // namespace vlx
