// The two blocking request/answer exchanges with the base unit and, wrapped in a
// pass-through frame, with its RF module. They never open, close or reconfigure the port.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/clock.h"
#include "link/port_library.h"

namespace vlx {

// What an exchange works with: the port library, the clock, the handle of the open port, and
// where the cause of a port failure is kept for the report (null: nobody asks).
struct LinkIo {
  PortLibrary& ports;
  Clock& clock;
  PortHandle handle;
  PortFaultSlot fault = nullptr;
};

// Time constants of an exchange.
inline constexpr std::int32_t kAnswerDelayMs = 300;       // pause after sending
inline constexpr std::int64_t kHeaderWaitSeconds = 5;     // give up once more than this has passed
// A port that returns from a header read with nothing before the give-up point (it should
// not: the read waits on the port itself) is asked again after at most this pause, so such a
// port can never spin the wait.
inline constexpr std::int32_t kHeaderRetryPauseMs = 100;
// Receive area of a pass-through exchange (the whole inner answer frame must fit).
inline constexpr std::size_t kRfReceiveArea = 2048;

// Sends `request` (header and data, no sum) to the base unit and returns the answer's data
// length L (0..65535) with the L data bytes copied into `receive`, or a negative code of
// link/result_codes.h. `receive` is untouched on failure and when L is 0. An answer whose
// data does not fit `receive` is refused with kErrAnswerTooLarge.
//
// The header wait reads from the port with a wait up to the give-up point, so the first byte
// is taken the moment it arrives. The give-up point is the moment the whole-second clock
// shows more than kHeaderWaitSeconds past the second in which the wait began: more than 5
// and at most 6 seconds later. A port failure (a device that vanished) ends the wait at
// once, since nothing more can arrive through it; the result is -11 or, when part of a
// header came, -26, and io.fault keeps the port's cause.
std::int32_t ExchangeFrame(const LinkIo& io, std::span<const std::uint8_t> request,
                           std::span<std::uint8_t> receive);

// Sends `inner_request` (header and data of a frame for the RF module, no sum) wrapped in a
// pass-through frame. On success returns the size of the whole inner answer frame (the base
// unit's answer data length) and copies the inner answer's data into `receive`; a base unit
// answer with no data gives 0 and copies nothing. Negative codes as ExchangeFrame, plus
// kErrInnerHeaderShort and kErrInnerLengthOverrun for malformed inner answers. When
// `inner_answer` is given, it receives what the caller may want to judge of the inner answer itself (the
// exchange judges only the base unit's outer answer).
struct InnerAnswer {
  // Inner data bytes copied (0 on failure): the result alone overstates it when bytes trail
  // the inner frame.
  std::size_t data_length = 0;
  // The RF module's own status byte, when an inner header came.
  std::optional<std::uint8_t> status;
};
std::int32_t ExchangeRfFrame(const LinkIo& io, std::span<const std::uint8_t> inner_request,
                             std::span<std::uint8_t> receive, InnerAnswer* inner_answer = nullptr);

}  // namespace vlx
