#include "update/code_explanations.h"

#include <array>

#include "link/result_codes.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

struct Entry {
  std::int32_t code;
  CodeExplanation explanation;
};

// Link failures want the cable and the power looked at; refusals come from the module itself;
// malformed answers point at a disturbed line.
constexpr std::array<Entry, 15> kExplanations{{
    {kErrSequenceOpenFailed, {kStrCodeReopen, kStrAdviceLink}},
    {kErrSequenceRangeRefused, {kStrCodeRangeRefused, kStrAdviceFiles}},
    {kErrFlushFailed, {kStrCodeFlush, kStrAdviceLink}},
    {kErrWriteFailed, {kStrCodeWrite, kStrAdviceLink}},
    {kErrNoAnswer, {kStrCodeNoAnswer, kStrAdviceLink}},
    {kErrStartByte, {kStrCodeStartByte, kStrAdviceGarbled}},
    {kErrCommandByte, {kStrCodeCommandByte, kStrAdviceGarbled}},
    {kErrStatus09, {kStrCodeStatus09, kStrAdviceRefused}},
    {kErrStatus0F, {kStrCodeStatus0F, kStrAdviceRefused}},
    {kErrStatusNak, {kStrCodeStatusNak, kStrAdviceRefused}},
    {kErrStatusOther, {kStrCodeStatusOther, kStrAdviceRefused}},
    {kErrSum, {kStrCodeSum, kStrAdviceGarbled}},
    {kErrAnswerTooLarge, {kStrCodeAnswerTooLarge, kStrAdviceGarbled}},
    {kErrInnerHeaderShort, {kStrCodeInnerHeaderShort, kStrAdviceGarbled}},
    {kErrInnerLengthOverrun, {kStrCodeInnerLengthOverrun, kStrAdviceGarbled}},
}};

}  // namespace

CodeExplanation ExplainCode(std::int32_t code) {
  for (const Entry& entry : kExplanations) {
    if (entry.code == code) return entry.explanation;
  }
  return {kStrCodeUnknown, kStrAdviceLink};
}

}  // namespace vlx
