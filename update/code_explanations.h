// What a failed run's code means and what the operator can try, as numbered strings of the
// string table, so that a resource library translates them with everything else.
#pragma once

#include <cstdint>

namespace vlx {

struct CodeExplanation {
  std::uint32_t meaning = 0;  // string id: what the code says happened
  std::uint32_t advice = 0;   // string id: what to try
};

// For any negative result code of a run; a code nobody defines gets the string that says so
// and the advice for the line.
CodeExplanation ExplainCode(std::int32_t code);

}  // namespace vlx
