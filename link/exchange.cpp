#include "link/exchange.h"

#include <algorithm>
#include <array>
#include <vector>

#include "link/frame.h"
#include "link/result_codes.h"

namespace vlx {
namespace {

// Status byte of an accepted-or-refused answer to its exchange result (0 when it passes).
std::int32_t StatusResult(std::uint8_t command, std::uint8_t status) {
  if (command == kCommandAnyStatus) return 0;
  switch (status) {
    case kStatusAccepted: return 0;
    case kStatusRefused09: return kErrStatus09;
    case kStatusRefused0F: return kErrStatus0F;
    case kStatusNak: return kErrStatusNak;
    default: return kErrStatusOther;
  }
}

// Waits for the five header bytes. A header that comes in pieces is collected within the
// same limit.
std::int32_t WaitForHeader(const LinkIo& io, std::span<std::uint8_t, kHeaderSize> header) {
  const std::int64_t t0 = io.clock.WholeSeconds();
  // WholeSeconds() counts Milliseconds() / 1000: it first shows more than t0 + 5 here.
  const std::int64_t give_up_ms = (t0 + kHeaderWaitSeconds + 1) * 1000;
  // Nothing at all is "no answer"; a torn header means the frame never arrived whole.
  std::size_t got = 0;
  const auto gave_up = [&got] { return got == 0 ? kErrNoAnswer : kErrSum; };
  for (;;) {
    const std::int64_t left = std::max<std::int64_t>(give_up_ms - io.clock.Milliseconds(), 0);
    const PortResult r = io.ports.ReadCommWithin(io.handle, header.subspan(got), left);
    if (!r.ok()) {
      NotePortFault(io.fault, PortOperation::kRead, r);
      return gave_up();
    }
    if (r.value() > 0) {
      got += std::min(static_cast<std::size_t>(r.value()), kHeaderSize - got);
      if (got == kHeaderSize) return 0;
      continue;  // more of the header may already be waiting
    }
    if (io.clock.WholeSeconds() > t0 + kHeaderWaitSeconds) return gave_up();
    const std::int64_t still = give_up_ms - io.clock.Milliseconds();
    if (still > 0) io.clock.PauseMs(static_cast<std::int32_t>(std::min<std::int64_t>(still, kHeaderRetryPauseMs)));
  }
}

}  // namespace

std::int32_t ExchangeFrame(const LinkIo& io, std::span<const std::uint8_t> request,
                           std::span<std::uint8_t> receive) {
  std::vector<std::uint8_t> frame(request.begin(), request.end());
  AppendSum(frame);

  io.ports.VexaUsbSerialEx_FlushComm(io.handle, kFlushReceive);
  if (const PortResult r = io.ports.VexaUsbSerialEx_FlushComm(io.handle, kFlushTransmit); !r.ok()) {
    NotePortFault(io.fault, PortOperation::kFlush, r);
    return kErrFlushFailed;
  }

  if (const PortResult r = io.ports.VexaUsbSerialEx_WriteComm(io.handle, frame); !r.ok()) {
    NotePortFault(io.fault, PortOperation::kWrite, r);
    return kErrWriteFailed;
  }
  io.clock.PauseMs(kAnswerDelayMs);

  std::vector<std::uint8_t> answer(kHeaderSize);
  if (const std::int32_t r = WaitForHeader(io, std::span<std::uint8_t, kHeaderSize>(answer)); r < 0) {
    return r;
  }

  const std::size_t length = HeaderDataLength(answer);
  answer.resize(kHeaderSize + length + kSumSize);
  const PortResult rest = io.ports.VexaUsbSerialEx_ReadComm(
      io.handle, std::span<std::uint8_t>(answer).subspan(kHeaderSize));

  const std::uint8_t request_command = request.size() > 1 ? request[1] : 0;
  if (answer[0] != kStartByte) return kErrStartByte;
  if (answer[1] != request_command) return kErrCommandByte;
  if (const std::int32_t s = StatusResult(answer[1], answer[2]); s < 0) return s;
  if (!rest.ok()) {
    NotePortFault(io.fault, PortOperation::kRead, rest);
    return kErrSum;
  }
  if (static_cast<std::size_t>(rest.value()) < length + kSumSize) return kErrSum;
  const std::uint16_t carried =
      static_cast<std::uint16_t>(answer[kHeaderSize + length] | (answer[kHeaderSize + length + 1] << 8));
  if (FrameSum(std::span<const std::uint8_t>(answer).first(kHeaderSize + length)) != carried) {
    return kErrSum;
  }
  if (length > receive.size()) return kErrAnswerTooLarge;

  std::copy_n(answer.begin() + kHeaderSize, length, receive.begin());
  return static_cast<std::int32_t>(length);
}

std::int32_t ExchangeRfFrame(const LinkIo& io, std::span<const std::uint8_t> inner_request,
                             std::span<std::uint8_t> receive, InnerAnswer* inner_answer) {
  if (inner_answer != nullptr) *inner_answer = InnerAnswer{};
  std::vector<std::uint8_t> inner(inner_request.begin(), inner_request.end());
  AppendSum(inner);
  const std::vector<std::uint8_t> outer = BuildRequest(kCommandPassThrough, kSubPassThrough, inner);

  std::vector<std::uint8_t> area(kRfReceiveArea);
  const std::int32_t result = ExchangeFrame(io, outer, area);
  if (result <= 0) return result;  // a failure, or an answer without data: nothing to copy

  const auto size = static_cast<std::size_t>(result);
  if (size < kHeaderSize) return kErrInnerHeaderShort;
  if (inner_answer != nullptr) inner_answer->status = area[2];
  const std::size_t inner_length = HeaderDataLength(area);
  if (inner_length > size - kHeaderSize) return kErrInnerLengthOverrun;
  if (inner_length > receive.size()) return kErrAnswerTooLarge;

  std::copy_n(area.begin() + kHeaderSize, inner_length, receive.begin());
  if (inner_answer != nullptr) inner_answer->data_length = inner_length;
  return result;
}

}  // namespace vlx
