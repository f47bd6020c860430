// Every fault kind, produced as set, seen through the link's exchanges; how faults are
// selected; and what a fault does to the request it hits.
#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/result_codes.h"
#include "sim/commands.h"
#include "support/sim_rig.h"

namespace vlx::simtest {
namespace {

const Bytes kSerialRequest = Hex("01 EF 00 00 00");
const Bytes kUpdateMode = Hex("01 9D 00 00 00");
const Bytes kTestModeOn = Hex("01 70 00 04 00 00 06 00 00");
const Bytes kFlashWrite = Hex("01 D0 00 04 00 00 04 03 09");
const Bytes kGetBootFlag = Hex("01 D7 00 04 00 00 00 00 00");

// A text that fails to parse fails the test with the parser's error and adds no fault.
void AddFault(SimRig& rig, const std::string& text) {
  auto parsed = sim::ParseFault(text);
  ASSERT_TRUE(parsed.fault) << parsed.error;
  rig.unit.faults().Add(*parsed.fault);
}

// Names the exchange a fault aims at. Test-mode and boot-flag go through the base unit, so update
// mode must come first.
enum class Target { kSerial, kTestMode, kBootFlag };

struct FaultCase {
  const char* fault;
  Target target;
  std::int32_t result;
  std::size_t answer_bytes;  // on the line (noise included); 0: not checked
};

class EachFaultKind : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EachFaultKind, GivesTheExchangeResultItStandsFor) {
  const FaultCase c = GetParam();
  SimRig rig;
  AddFault(rig, c.fault);
  rig.Open();
  std::int32_t result = 0;
  if (c.target == Target::kSerial) {
    result = rig.Exchange(kSerialRequest);
  } else {
    ASSERT_EQ(rig.Exchange(kUpdateMode), 0);
    if (c.target == Target::kBootFlag) {
      // The boot flag is asked for only after test mode is on, which answers 7.
      ASSERT_EQ(rig.ExchangeRf(kTestModeOn), 7);
    }
    result = rig.ExchangeRf(c.target == Target::kTestMode ? kTestModeOn : kGetBootFlag);
  }
  // Successful results are 7 less than the line size. Undersize gives 8 from 15 bytes, oversize
  // 3000 from 3007, and a plain 43-byte serial answer gives 36.
  EXPECT_EQ(result, c.result);
  // The last exchange is the one the fault hit, and it must list exactly that fault's text.
  const sim::TranscriptEntry* hit = rig.unit.transcript().Exchanges().back();
  EXPECT_EQ(hit->faults, std::vector<std::string>{c.fault});
  if (c.answer_bytes != 0) {
    EXPECT_EQ(hit->answer_size, c.answer_bytes);
  }
}

// The serial number answer is 43 bytes on the line; TestMode's pass-through answer 14.
INSTANTIATE_TEST_SUITE_P(
    Faults, EachFaultKind,
    ::testing::Values(
        FaultCase{"serial:no-answer", Target::kSerial, kErrNoAnswer, 0},
        FaultCase{"serial:status=0x09", Target::kSerial, kErrStatus09, 7},
        FaultCase{"serial:status=0x0F", Target::kSerial, kErrStatus0F, 7},
        FaultCase{"serial:status=0x15", Target::kSerial, kErrStatusNak, 7},
        FaultCase{"serial:status=0x42", Target::kSerial, kErrStatusOther, 7},
        FaultCase{"serial:bad-sum", Target::kSerial, kErrSum, 43},
        FaultCase{"serial:wrong-command", Target::kSerial, kErrCommandByte, 43},
        FaultCase{"serial:wrong-command=0x41", Target::kSerial, kErrCommandByte, 43},
        FaultCase{"serial:short", Target::kSerial, kErrSum, 40},
        FaultCase{"serial:short=40", Target::kSerial, kErrSum, 3},  // a torn header
        FaultCase{"serial:long-length", Target::kSerial, kErrSum, 43},
        FaultCase{"serial:noise", Target::kSerial, kErrStartByte, 47},
        FaultCase{"serial:noise=1", Target::kSerial, kErrStartByte, 44},
        FaultCase{"serial:vanish", Target::kSerial, kErrSum, 21},
        FaultCase{"serial:vanish=0", Target::kSerial, kErrNoAnswer, 0},
        FaultCase{"serial:undersize", Target::kSerial, 8, 15},
        FaultCase{"serial:oversize", Target::kSerial, 3000, 3007},
        FaultCase{"test-mode:status=0x15", Target::kTestMode, kErrStatusNak, 7},
        FaultCase{"test-mode:inner-status", Target::kTestMode, 7, 14},
        FaultCase{"test-mode:inner-status=0x09", Target::kTestMode, 7, 14},
        FaultCase{"test-mode:bad-sum", Target::kTestMode, kErrSum, 14},
        FaultCase{"test-mode:short=1", Target::kTestMode, kErrSum, 13},
        FaultCase{"boot-flag:oversize", Target::kBootFlag, kErrAnswerTooLarge, 3014},
        // Combinations: the command test comes before the status test, the status test
        // before the sum test.
        FaultCase{"serial:wrong-command:status=0x15", Target::kSerial, kErrCommandByte, 7},
        FaultCase{"serial:status=0x15:bad-sum", Target::kSerial, kErrStatusNak, 7}));

// inner-status refuses only the carried request. The outer answer stays well formed, so the
// exchange still returns 7 and the status travels inside.
TEST(Faults, TheInnerRefusalCarriesTheStatusInAWellFormedAnswer) {
  SimRig rig;
  AddFault(rig, "test-mode:inner-status=0x0F");
  rig.Open();
  rig.Exchange(kUpdateMode);
  ASSERT_EQ(rig.ExchangeRf(kTestModeOn), 7);
  EXPECT_EQ(rig.ports.Replies().back(), Hex("01 9D 06 07 00 01 70 0F 00 00 80 00 AB 01"));
}

TEST(Faults, NoAnswerWaitsOutTheHeaderWait) {
  SimRig rig;
  AddFault(rig, "serial:no-answer");
  rig.Open();
  // The rig's clock is simulated, so the wait is measured in its milliseconds, not in real time.
  const std::int64_t before = rig.clock.Milliseconds();
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrNoAnswer);
  EXPECT_GE(rig.clock.Milliseconds() - before, 5300);
  EXPECT_LE(rig.clock.Milliseconds() - before, 7000);
}

TEST(Faults, ExchangeNumberTimesAndSessionPickTheExchangesHit) {
  SimRig rig;
  AddFault(rig, "exchange=2:no-answer");
  AddFault(rig, "serial:status=0x09:times=2:session=2");
  rig.Open();
  // exchange=2 hits only the second exchange of the first session. The status fault waits for
  // session 2, where its two firings are followed by a normal 36.
  EXPECT_EQ(rig.Exchange(kSerialRequest), 36);
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrNoAnswer);
  EXPECT_EQ(rig.Exchange(kSerialRequest), 36);
  rig.Close();
  // Closing and reopening the port starts session 2.
  rig.Open();
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrStatus09);
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrStatus09);
  EXPECT_EQ(rig.Exchange(kSerialRequest), 36);
}

TEST(Faults, BlockSelectsOneFlashBlockOfOneCommand) {
  SimRig rig;
  AddFault(rig, "verify:block=8:status=0x15");
  AddFault(rig, "write:block=9:wrong-command");
  rig.Open();
  const Bytes image = TestImage();
  // Updates blocks 8, 9 and 10; block 11 is not written.
  const DriverResult run = DriveUpdate(rig, image, 8, 11);
  // UpdateMode, TestMode, FlashWrite, BootFlag, writes 8 9 10, verifies 8 9 10, swap, end, closing.
  ASSERT_EQ(run.results.size(), 13u);
  // Results 4 to 6 are the writes and 7 to 9 the verifies. Only write 9 and verify 8 are hit, and
  // untouched writes give 7 and untouched verifies give 11.
  EXPECT_EQ(run.results[4], 7);
  EXPECT_EQ(run.results[5], kErrCommandByte);
  EXPECT_EQ(run.results[6], 7);
  EXPECT_EQ(run.results[7], kErrStatusNak);
  EXPECT_EQ(run.results[8], 11);
  EXPECT_EQ(run.results[9], 11);
}

// A status refusal means the unit did not act on the request, whereas line damage spoils only the
// answer to a request that was carried out.
TEST(Faults, ARefusalLeavesTheRequestUndoneLineDamageDoesNot) {
  {
    SimRig rig;
    AddFault(rig, "update-mode:status=0x15");
    rig.Open();
    EXPECT_EQ(rig.Exchange(kUpdateMode), kErrStatusNak);
    // Not in update mode: the base unit refuses to forward.
    EXPECT_EQ(rig.ExchangeRf(kTestModeOn), kErrStatusNak);
  }
  {
    SimRig rig;
    AddFault(rig, "test-mode:no-answer");
    rig.Open();
    rig.Exchange(kUpdateMode);
    EXPECT_EQ(rig.ExchangeRf(kTestModeOn), kErrNoAnswer);
    // The lost answer hid the refusal, so the next flash write is forwarded with result 7 but is
    // refused inside.
    EXPECT_EQ(rig.ExchangeRf(kFlashWrite), 7);
    EXPECT_EQ(rig.unit.transcript().Exchanges().back()->inner_status, 0x15);  // not in test mode
  }
  {
    SimRig rig;
    AddFault(rig, "update-mode:bad-sum");
    AddFault(rig, "test-mode:noise:short");
    rig.Open();
    // Although the answers were damaged, the unit did enter both modes, so the flash write's inner
    // status is 0x06 rather than 0x15.
    EXPECT_EQ(rig.Exchange(kUpdateMode), kErrSum);
    EXPECT_EQ(rig.ExchangeRf(kTestModeOn), kErrStartByte);
    EXPECT_EQ(rig.ExchangeRf(kFlashWrite), 7);
    EXPECT_EQ(rig.unit.transcript().Exchanges().back()->inner_status, 0x06);
  }
}

TEST(Faults, AVanishedUnitFailsWritesUntilThePortIsOpenedAgain) {
  SimRig rig;
  // vanish=9 cuts the first answer after 9 bytes, which fails its sum, and marks the port as
  // vanished.
  AddFault(rig, "exchange=1:vanish=9");
  rig.Open();
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrSum);
  EXPECT_TRUE(rig.ports.vanished());
  // Writes fail while the port is vanished; only closing and reopening brings the unit back, as a
  // second session.
  EXPECT_EQ(rig.Exchange(kSerialRequest), kErrWriteFailed);
  rig.Close();
  rig.Open();
  EXPECT_FALSE(rig.ports.vanished());
  EXPECT_EQ(rig.Exchange(kSerialRequest), 36);
  EXPECT_EQ(rig.unit.sessions(), 2u);
  // The lost session still ends with a session-end entry for session 1.
  const auto& entries = rig.unit.transcript().entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const sim::TranscriptEntry& e) {
    return e.kind == sim::TranscriptEntry::Kind::kSessionEnd && e.session == 1;
  }));
}

}  // namespace
}  // namespace vlx::simtest
