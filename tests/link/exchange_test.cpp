#include "link/exchange.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "link/frame.h"
#include "link/result_codes.h"
#include "support/scripted_port.h"

namespace vlx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Answer;

constexpr std::uint8_t kSentinel = 0xAA;

class ExchangeTest : public testing::Test {
 protected:
  FakeClock clock;
  test::ScriptedPort port{clock};
  std::optional<PortFault> fault;
  LinkIo io{port, clock, 7, &fault};
  std::array<std::uint8_t, 64> receive{};

  void SetUp() override { receive.fill(kSentinel); }
  bool ReceiveUntouched() const {
    for (auto b : receive) {
      if (b != kSentinel) return false;
    }
    return true;
  }
};

// Request header for command 0xEF (the serial number request), and for 0x41.
const Bytes kSerialRequest{0x01, 0xEF, 0x00, 0x00, 0x00};
const Bytes kAnyStatusRequest{0x01, 0x41, 0x00, 0x00, 0x00};

TEST_F(ExchangeTest, SendsRequestWithSumAfterFlushingBothSelectors) {
  port.Deliver(Answer(0xEF, 0x06, {0x10, 0x20, 0x30}));
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), 3);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0], (Bytes{0x01, 0xEF, 0x00, 0x00, 0x00, 0xF0, 0x00}));
  EXPECT_EQ(port.flushes, (std::vector<std::int32_t>{kFlushReceive, kFlushTransmit}));
  EXPECT_EQ(receive[0], 0x10);
  EXPECT_EQ(receive[2], 0x30);
  EXPECT_EQ(receive[3], kSentinel);
  EXPECT_EQ(clock.Milliseconds(), kAnswerDelayMs);  // the answer was there at once
}

TEST_F(ExchangeTest, FlushFailureSendsNothing) {
  port.flush_transmit_result = PortResult::Failed(PortFailure::kOther, EIO);
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrFlushFailed);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->operation, PortOperation::kFlush);
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(port.reads, 0);
}

TEST_F(ExchangeTest, WriteFailureIsReportedWithTheSystemsCause) {
  port.write_result_override = PortResult::Failed(PortFailure::kStalled, ETIMEDOUT);
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrWriteFailed);
  EXPECT_EQ(port.reads, 0);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->operation, PortOperation::kWrite);
  EXPECT_EQ(fault->result.failure(), PortFailure::kStalled);
  EXPECT_EQ(fault->result.system_error(), ETIMEDOUT);
}

struct AnswerCase {
  const char* name;
  Bytes request;
  Bytes answer;
  std::int32_t expected;
};

Bytes WithSum(Bytes frame, int delta) {
  std::uint32_t sum = 0;
  for (auto b : frame) sum += b;
  sum = static_cast<std::uint32_t>(static_cast<int>(sum) + delta);
  frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
  return frame;
}

class AnswerFaultTest : public ExchangeTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerFaultTest, GivesTheCodeOfTheFirstFailingTest) {
  const AnswerCase& c = GetParam();
  port.Deliver(c.answer);
  EXPECT_EQ(ExchangeFrame(io, c.request, receive), c.expected);
  if (c.expected <= 0) {
    EXPECT_TRUE(ReceiveUntouched());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerFaultTest,
    testing::Values(
        AnswerCase{"accepted_without_data", kSerialRequest, Answer(0xEF, 0x06, {}), 0},
        AnswerCase{"bad_start_byte", kSerialRequest, WithSum({0x02, 0xEF, 0x06, 0, 0}, 0), kErrStartByte},
        AnswerCase{"start_byte_before_command", kSerialRequest, WithSum({0x00, 0x12, 0x15, 0, 0}, 5),
                   kErrStartByte},
        AnswerCase{"wrong_command", kSerialRequest, Answer(0xEE, 0x06, {}), kErrCommandByte},
        AnswerCase{"wrong_command_with_refusal", kSerialRequest, Answer(0xEE, 0x15, {}), kErrCommandByte},
        AnswerCase{"status_09", kSerialRequest, Answer(0xEF, 0x09, {1}), kErrStatus09},
        AnswerCase{"status_0f", kSerialRequest, Answer(0xEF, 0x0F, {1}), kErrStatus0F},
        AnswerCase{"status_15", kSerialRequest, Answer(0xEF, 0x15, {1}), kErrStatusNak},
        AnswerCase{"status_other", kSerialRequest, Answer(0xEF, 0x00, {1}), kErrStatusOther},
        AnswerCase{"status_ff", kSerialRequest, Answer(0xEF, 0xFF, {1}), kErrStatusOther},
        AnswerCase{"refusal_with_bad_sum", kSerialRequest, WithSum({0x01, 0xEF, 0x15, 0, 0}, 1), kErrStatusNak},
        AnswerCase{"bad_sum", kSerialRequest, WithSum({0x01, 0xEF, 0x06, 1, 0, 9}, 1), kErrSum},
        AnswerCase{"sum_high_byte_wrong", kSerialRequest, WithSum({0x01, 0xEF, 0x06, 0, 0}, 256), kErrSum},
        AnswerCase{"data_cut_short", kSerialRequest, Bytes{0x01, 0xEF, 0x06, 4, 0, 1, 2}, kErrSum},
        AnswerCase{"sum_missing", kSerialRequest, Bytes{0x01, 0xEF, 0x06, 1, 0, 5}, kErrSum},
        AnswerCase{"command_41_passes_status_15", kAnyStatusRequest, Answer(0x41, 0x15, {9, 8}), 2},
        AnswerCase{"command_41_still_needs_its_sum", kAnyStatusRequest, WithSum({0x01, 0x41, 0x15, 0, 0}, 1),
                   kErrSum},
        AnswerCase{"status_15_fails_for_other_commands", kSerialRequest, Answer(0xEF, 0x15, {9, 8}),
                   kErrStatusNak},
        AnswerCase{"larger_than_receive_buffer", kSerialRequest, Answer(0xEF, 0x06, Bytes(65, 0x11)),
                   kErrAnswerTooLarge},
        AnswerCase{"exactly_the_receive_buffer", kSerialRequest, Answer(0xEF, 0x06, Bytes(64, 0x11)), 64}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ExchangeTest, LongestAnswerIsReadWithoutOverrun) {
  std::vector<std::uint8_t> big(65535);
  port.Deliver(Answer(0xEF, 0x06, Bytes(65535, 0x5A)));
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, big), 65535);
  EXPECT_EQ(big.front(), 0x5A);
  EXPECT_EQ(big.back(), 0x5A);
}

// The header wait counts whole seconds: it gives up once the second count has moved more
// than five past the one it started in, that is after more than 5 and at most 6 seconds.
TEST_F(ExchangeTest, NoAnswerGivesUpAfterMoreThanFiveAndAtMostSixSeconds) {
  for (std::int64_t start_ms : {0, 700, 999}) {
    FakeClock c(start_ms);
    test::ScriptedPort silent(c);
    LinkIo quiet{silent, c, 1};
    EXPECT_EQ(ExchangeFrame(quiet, kSerialRequest, receive), kErrNoAnswer) << start_ms;
    const std::int64_t waited = c.Milliseconds() - start_ms - kAnswerDelayMs;
    EXPECT_GT(waited, 5000 - 1000) << start_ms;  // whole-second granularity of the start
    EXPECT_LE(waited, 6000) << start_ms;
    const std::int64_t t0 = (start_ms + kAnswerDelayMs) / 1000;
    EXPECT_GT(c.WholeSeconds(), t0 + 5) << start_ms;
    EXPECT_LE(c.WholeSeconds(), t0 + 6) << start_ms;
    // The wait is the port's own: one read up to the give-up point, never a busy loop.
    EXPECT_EQ(silent.reads, 1) << start_ms;
  }
  EXPECT_TRUE(ReceiveUntouched());
}

// An answer later than the 300 ms pause (a block crossing the unit's slow link to its RF
// module) is taken the moment its first byte is there, not at the next poll.
TEST_F(ExchangeTest, LateAnswerIsTakenTheMomentItArrives) {
  for (std::int64_t arrives_ms : {301, 655, 1234, 5999}) {
    FakeClock c;
    test::ScriptedPort late(c);
    late.Deliver(Answer(0xEF, 0x06, {0x42}), arrives_ms);
    const LinkIo l{late, c, 1};
    EXPECT_EQ(ExchangeFrame(l, kSerialRequest, receive), 1) << arrives_ms;
    EXPECT_EQ(c.Milliseconds(), arrives_ms);
  }
}

// A port that returns from its wait early with nothing is asked again after a short pause,
// so the wait still ends at the same point and never spins.
TEST_F(ExchangeTest, PortReturningEarlyIsAskedAgainUntilTheLimit) {
  for (int i = 0; i < 1000; ++i) port.Nothing();
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrNoAnswer);
  EXPECT_GT(clock.WholeSeconds(), 5);
  EXPECT_LE(clock.Milliseconds(), 6000);
  EXPECT_LE(port.reads, 60);
}

TEST_F(ExchangeTest, HeaderJustBeforeTheLimitIsAccepted) {
  // The wait starts at 300 ms in second 0 and gives up at 6000 ms.
  port.Deliver(Answer(0xEF, 0x06, {0x42}), 5950);
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), 1);
  EXPECT_EQ(receive[0], 0x42);
  EXPECT_GE(clock.Milliseconds(), 5950);
}

TEST_F(ExchangeTest, HeaderJustAfterTheLimitIsNoAnswer) {
  port.Deliver(Answer(0xEF, 0x06, {0x42}), 6050);
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrNoAnswer);
  EXPECT_TRUE(ReceiveUntouched());
}

TEST_F(ExchangeTest, HeaderInPiecesIsCollected) {
  const Bytes answer = Answer(0xEF, 0x06, {7, 8});
  port.Deliver(Bytes(answer.begin(), answer.begin() + 2));
  port.Nothing();
  port.Nothing();
  port.Deliver(Bytes(answer.begin() + 2, answer.end()));
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), 2);
  EXPECT_EQ(receive[1], 8);
}

TEST_F(ExchangeTest, HeaderTornAtTheLimitIsAnIncompleteFrame) {
  port.Deliver(Bytes{0x01, 0xEF, 0x06});
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrSum);
  EXPECT_TRUE(ReceiveUntouched());
}

// Nothing can arrive through a port that failed: the wait ends at once with the code of
// "no answer" (or of a torn header), and the port's cause is kept for the report.
TEST_F(ExchangeTest, VanishedDeviceEndsTheWaitAtOnceAndKeepsItsCause) {
  port.FailAlways(PortResult::Failed(PortFailure::kGone, EIO));
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrNoAnswer);
  EXPECT_EQ(port.reads, 1);
  EXPECT_EQ(clock.Milliseconds(), kAnswerDelayMs);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->operation, PortOperation::kRead);
  EXPECT_EQ(fault->result.failure(), PortFailure::kGone);
  EXPECT_EQ(fault->result.system_error(), EIO);
}

TEST_F(ExchangeTest, DeviceVanishingMidHeaderIsAnIncompleteFrame) {
  port.Deliver(Bytes{0x01, 0xEF});
  port.Fail();
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrSum);
  EXPECT_TRUE(fault);
}

TEST_F(ExchangeTest, FailedReadOfTheRestIsAnIncompleteFrame) {
  port.Deliver(Bytes{0x01, 0xEF, 0x06, 0x02, 0x00});
  port.Fail();
  EXPECT_EQ(ExchangeFrame(io, kSerialRequest, receive), kErrSum);
  EXPECT_TRUE(ReceiveUntouched());
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->operation, PortOperation::kRead);
}

TEST_F(ExchangeTest, RequestBufferIsNotChanged) {
  const Bytes request = kSerialRequest;
  port.Deliver(Answer(0xEF, 0x06, {}));
  ExchangeFrame(io, request, receive);
  EXPECT_EQ(request, kSerialRequest);
}

// --- pass-through ---

const Bytes kBootFlagInner{0x01, 0xD7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};

Bytes PassThroughAnswer(const Bytes& inner_frame, std::uint8_t status = 0x06) {
  return Answer(0x9D, status, inner_frame);
}

TEST_F(ExchangeTest, BootFlagQueryOnTheLine) {
  port.Deliver(PassThroughAnswer(Answer(0xD7, 0x06, {0x00, 0x00, 0x00, 0x01})));
  EXPECT_EQ(ExchangeRfFrame(io, kBootFlagInner, receive), 11);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0], (Bytes{0x01, 0x9D, 0x02, 0x0B, 0x00, 0x01, 0xD7, 0x00, 0x04, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0xDC, 0x00, 0x63, 0x02}));
  EXPECT_EQ(receive[3], 0x01);
  EXPECT_EQ(receive[4], kSentinel);
}

// The exchange judges only the base unit's answer; the RF module's own status inside it is
// handed to the caller, which may want to report it.
TEST_F(ExchangeTest, InnerRefusalPassesAndItsStatusIsHandedOn) {
  port.Deliver(PassThroughAnswer(Answer(0xD7, 0x15, {0x00, 0x00, 0x00, 0x01, 0x02})));
  InnerAnswer inner;
  EXPECT_EQ(ExchangeRfFrame(io, kBootFlagInner, receive, &inner), 12);
  EXPECT_EQ(inner.status, std::optional<std::uint8_t>(0x15));
  EXPECT_EQ(inner.data_length, 5u);

  port.Deliver(PassThroughAnswer(Answer(0xD7, 0x06, {}), 0x15));  // refused outside: nothing handed on
  EXPECT_EQ(ExchangeRfFrame(io, kBootFlagInner, receive, &inner), kErrStatusNak);
  EXPECT_FALSE(inner.status.has_value());
  EXPECT_EQ(inner.data_length, 0u);
}

TEST_F(ExchangeTest, TestModeOnOnTheLine) {
  port.Deliver(PassThroughAnswer(Answer(0x70, 0x06, {})));
  const Bytes inner{0x01, 0x70, 0x00, 0x04, 0x00, 0x00, 0x06, 0x00, 0x00};
  EXPECT_EQ(ExchangeRfFrame(io, inner, receive), 7);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0], (Bytes{0x01, 0x9D, 0x02, 0x0B, 0x00, 0x01, 0x70, 0x00, 0x04, 0x00, 0x00, 0x06,
                                    0x00, 0x00, 0x7B, 0x00, 0xA1, 0x01}));
  EXPECT_TRUE(ReceiveUntouched());  // inner answer without data copies nothing
}

struct PassCase {
  const char* name;
  Bytes answer;  // the base unit's whole answer frame
  std::int32_t expected;
  bool copies;
};

class PassThroughTest : public ExchangeTest, public testing::WithParamInterface<PassCase> {};

TEST_P(PassThroughTest, JudgesOnlyTheOuterAnswerAndStaysInBounds) {
  const PassCase& c = GetParam();
  port.Deliver(c.answer);
  EXPECT_EQ(ExchangeRfFrame(io, kBootFlagInner, receive), c.expected);
  EXPECT_EQ(!ReceiveUntouched(), c.copies);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PassThroughTest,
    testing::Values(
        PassCase{"outer_refusal", PassThroughAnswer(Answer(0xD7, 0x06, {1, 2, 3, 4}), 0x15), kErrStatusNak, false},
        PassCase{"outer_wrong_command", Answer(0xD7, 0x06, Answer(0xD7, 0x06, {1})), kErrCommandByte, false},
        PassCase{"inner_refusal_is_success", PassThroughAnswer(Answer(0xD7, 0x15, {1, 2, 3, 4})), 11, true},
        PassCase{"inner_bad_sum_not_examined", PassThroughAnswer(WithSum({0x01, 0xD7, 0x06, 1, 0, 9}, 3)), 8,
                 true},
        PassCase{"outer_answer_without_data", Answer(0x9D, 0x06, {}), 0, false},
        PassCase{"inner_one_byte", PassThroughAnswer({0x01}), kErrInnerHeaderShort, false},
        PassCase{"inner_four_bytes", PassThroughAnswer({0x01, 0xD7, 0x06, 0x00}), kErrInnerHeaderShort, false},
        PassCase{"inner_header_only", PassThroughAnswer({0x01, 0xD7, 0x06, 0x00, 0x00}), 5, false},
        PassCase{"inner_length_beyond_arrival", PassThroughAnswer({0x01, 0xD7, 0x06, 0x09, 0x00, 1, 2}),
                 kErrInnerLengthOverrun, false},
        PassCase{"inner_data_larger_than_receive",
                 PassThroughAnswer(Answer(0xD7, 0x06, Bytes(65, 0x33))), kErrAnswerTooLarge, false},
        PassCase{"outer_larger_than_area", PassThroughAnswer(Bytes(2049, 0x01)), kErrAnswerTooLarge, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ExchangeTest, PassThroughNoAnswerIsNoAnswer) {
  EXPECT_EQ(ExchangeRfFrame(io, kBootFlagInner, receive), kErrNoAnswer);
  EXPECT_TRUE(ReceiveUntouched());
}

}  // namespace
}  // namespace vlx
