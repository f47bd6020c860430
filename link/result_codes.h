// Every signed result code of the device link and the update sequence, in one place.
// Negative is a failure; the sign alone is judged by callers.
#pragma once

#include <cstdint>

namespace vlx {

// Failure codes of the two exchanges.
inline constexpr std::int32_t kErrFlushFailed = -9;     // flush (selector 1) before sending failed
inline constexpr std::int32_t kErrWriteFailed = -10;    // sending failed
inline constexpr std::int32_t kErrNoAnswer = -11;       // no byte arrived within the header wait
inline constexpr std::int32_t kErrStartByte = -20;      // answer's start byte is not 0x01
inline constexpr std::int32_t kErrCommandByte = -21;    // answer's command differs from the request's
inline constexpr std::int32_t kErrStatus09 = -22;       // status byte 0x09
inline constexpr std::int32_t kErrStatus0F = -23;       // status byte 0x0F
inline constexpr std::int32_t kErrStatusNak = -24;      // status byte 0x15
inline constexpr std::int32_t kErrStatusOther = -25;    // any other refusal status
inline constexpr std::int32_t kErrSum = -26;            // sum mismatch, or data/sum incomplete

// Codes of our own for answers that the table above does not cover. They lie outside the
// table's range so that an operator's report tells them apart.
inline constexpr std::int32_t kErrAnswerTooLarge = -30;     // answer data larger than the receive area
inline constexpr std::int32_t kErrInnerHeaderShort = -31;   // pass-through answer of 1 to 4 bytes
inline constexpr std::int32_t kErrInnerLengthOverrun = -32; // inner length field beyond what arrived

// Sequence results that no exchange produces: the worker could not reopen the unit's port;
// the sequence was handed a block range or an image that cannot serve it (nothing is opened,
// sent or shown; the controller refuses such runs before it starts the worker).
inline constexpr std::int32_t kErrSequenceOpenFailed = -4;
inline constexpr std::int32_t kErrSequenceRangeRefused = -5;

}  // namespace vlx
