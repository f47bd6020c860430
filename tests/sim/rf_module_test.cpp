// The RF module on its own: the order it insists on, verification against what is really in
// flash, and the conditions of the boot swap.
#include "sim/rf_module.h"

#include <gtest/gtest.h>

#include "sim/commands.h"
#include "support/sim_rig.h"

namespace vlx::simtest {
namespace {

using sim::RfModule;

// The same four bytes open flash-write mode and end it throughout these tests.
const Bytes kModeData = Hex("00 04 03 09");
const Bytes kZeros = Hex("00 00 00 00");

// One uniform block, so its sum is 1024 times the fill: a fill of 0x11 sums to 17408.
Bytes Block(std::uint8_t fill) { return Bytes(1024, fill); }

// A module in flash-write mode, bank 0 to be written next (bank 1 active).
RfModule WritingModule() {
  RfModule rf;
  // Flash-write mode is refused unless test mode is already on, so this order is required. With
  // the default boot flag of 0, bank 1 runs and bank 0 (blocks 0 to 3) is the one to write.
  EXPECT_EQ(rf.Handle(sim::kCmdTestMode, 0, Hex("00 06 00 00")).status, 0x06);
  EXPECT_EQ(rf.Handle(sim::kCmdFlashWriteMode, 0, kModeData).status, 0x06);
  return rf;
}

void WriteAndVerify(RfModule& rf, std::uint8_t block, std::uint8_t fill) {
  // The verification carries the expected sum as four little-endian bytes, 1024 × fill. It passes
  // only because the write before it put that uniform block into flash.
  ASSERT_EQ(rf.Handle(sim::kCmdWriteBlock, block, Block(fill)).status, 0x06);
  ASSERT_EQ(rf.Handle(sim::kCmdVerifyBlock, block, Le32(1024u * fill)).status, 0x06);
}

// test_mode says whether test mode is entered first; command, sub and data make up the one request
// that must be refused.
struct OutOfOrder {
  const char* what;
  bool test_mode;
  std::uint8_t command;
  std::uint8_t sub;
  Bytes data;
};

TEST(RfModule, RefusesRequestsOutOfOrderAndChangesNothing) {
  const std::vector<OutOfOrder> cases{
      {"flash-write mode before test mode", false, sim::kCmdFlashWriteMode, 0, kModeData},
      {"boot flag before test mode", false, sim::kCmdBootFlag, 0, kZeros},
      {"block write before flash-write mode", true, sim::kCmdWriteBlock, 8, Block(1)},
      {"verify before flash-write mode", true, sim::kCmdVerifyBlock, 8, Le32(261120)},
      {"swap before flash-write mode", true, sim::kCmdBootSwap, 0, kZeros},
      {"end before flash-write mode", true, sim::kCmdFlashWriteEnd, 0, kModeData},
      {"unknown command", true, 0x55, 0, kZeros},
  };
  // Each case gets a fresh module, so one refusal cannot leave modes behind for the next.
  for (const OutOfOrder& c : cases) {
    SCOPED_TRACE(c.what);
    RfModule rf;
    if (c.test_mode) rf.Handle(sim::kCmdTestMode, 0, Hex("00 06 00 00"));
    const sim::RfAnswer answer = rf.Handle(c.command, c.sub, c.data);
    EXPECT_EQ(answer.status, 0x15);
    EXPECT_TRUE(answer.data.empty());
    EXPECT_EQ(answer.result.rfind("refused: ", 0), 0u) << answer.result;
    EXPECT_FALSE(rf.flash_write_mode());
    // 261120 is 1024 × 0xFF, the erased-flash sum. Block 8 still holding it shows that the refused
    // request wrote nothing.
    EXPECT_EQ(rf.BlockSum(8), 261120u);
  }
}

TEST(RfModule, RefusesMalformedBlockRequests) {
  RfModule rf = WritingModule();
  // Block numbers 32 and 40 lie past the last block. Data one byte short of 1024 and a three-byte
  // sum are refused in the same way.
  EXPECT_EQ(rf.Handle(sim::kCmdWriteBlock, 32, Block(1)).status, 0x15);       // no such block
  EXPECT_EQ(rf.Handle(sim::kCmdWriteBlock, 8, Bytes(1023, 1)).status, 0x15);  // short data
  EXPECT_EQ(rf.Handle(sim::kCmdVerifyBlock, 40, Le32(0)).status, 0x15);
  EXPECT_EQ(rf.Handle(sim::kCmdVerifyBlock, 8, Hex("00 00 00")).status, 0x15);
  // Bank 1 runs: its blocks are never written.
  EXPECT_EQ(rf.Handle(sim::kCmdWriteBlock, 5, Block(1)).status, 0x15);
  // The write counter staying at zero proves the refused write never reached flash.
  EXPECT_EQ(rf.blocks()[5].writes, 0u);
}

TEST(RfModule, VerifiesAgainstWhatIsReallyInFlash) {
  RfModule rf = WritingModule();
  Bytes data(1024);
  // Bytes run 0 to 255 four times, so the block sums to 4 × 32640 = 130560.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  const sim::RfAnswer written = rf.Handle(sim::kCmdWriteBlock, 12, data);
  EXPECT_EQ(written.status, 0x06);
  EXPECT_TRUE(written.programmed);

  const sim::RfAnswer good = rf.Handle(sim::kCmdVerifyBlock, 12, Le32(130560));
  EXPECT_EQ(good.status, 0x06);
  EXPECT_EQ(good.data, Le32(130560));
  EXPECT_EQ(rf.blocks()[12].last_verify, sim::VerifyState::kPassed);

  // A sum off by one is refused, yet the answer still reports the sum really found, and the
  // block's state turns to failed.
  const sim::RfAnswer bad = rf.Handle(sim::kCmdVerifyBlock, 12, Le32(130561));
  EXPECT_EQ(bad.status, 0x15);
  EXPECT_EQ(bad.data, Le32(130560));  // the sum it found
  EXPECT_EQ(rf.blocks()[12].last_verify, sim::VerifyState::kFailed);

  // A block never written holds erased flash, and verifies as such.
  EXPECT_EQ(rf.Handle(sim::kCmdVerifyBlock, 13, Le32(261120)).status, 0x06);
}

TEST(RfModule, BootFlagAnswerAndItsValidity) {
  RfModule rf;
  rf.SetBootFlag(1);
  rf.SetBootFlagStatus(0x03);
  rf.Handle(sim::kCmdTestMode, 0, Hex("00 06 00 00"));
  // The answer's last two bytes are the set status, then the flag. Flag 1 makes bank 0 active, the
  // reverse of the default.
  EXPECT_EQ(rf.Handle(sim::kCmdBootFlag, 0, kZeros).data, Hex("00 00 03 01"));
  EXPECT_EQ(rf.active_bank(), 0);
  EXPECT_EQ(rf.next_bank(), 1);
}

TEST(RfModule, SwapsOnlyWhenTheBankIsWrittenAndEveryWrittenBlockVerified) {
  struct Case {
    const char* what;
    void (*prepare)(RfModule&);
    bool swaps;
  };
  // A swap needs all four blocks of the next bank written and verified in the current flash-write
  // session. Every other block written in that session must also hold a passing verification.
  const Case cases[] = {
      {"whole bank and block 8, all verified",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x11);
         WriteAndVerify(rf, 8, 0x22);
       },
       true},
      {"one bank block missing",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 3; ++b) WriteAndVerify(rf, b, 0x11);
       },
       false},
      {"block 8 written but never verified",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x11);
         rf.Handle(sim::kCmdWriteBlock, 8, Block(0x22));
       },
       false},
      {"block 2 failed its verification",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x11);
         rf.Handle(sim::kCmdVerifyBlock, 2, Le32(1));
       },
       false},
      {"block 3 rewritten after its verification",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x11);
         rf.Handle(sim::kCmdWriteBlock, 3, Block(0x33));
       },
       false},
      {"bank written in an earlier flash-write session",
       [](RfModule& rf) {
         for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x11);
         // Leaving and re-entering flash-write mode starts a new session, so the earlier writes no
         // longer count toward a swap.
         rf.Handle(sim::kCmdFlashWriteEnd, 0, kModeData);
         rf.Handle(sim::kCmdFlashWriteMode, 0, kModeData);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RfModule rf = WritingModule();
    c.prepare(rf);
    const sim::RfAnswer answer = rf.Handle(sim::kCmdBootSwap, 0, kZeros);
    EXPECT_EQ(answer.status, c.swaps ? 0x06 : 0x15) << answer.result;
    // A successful swap makes bank 0 active and sets the flag to 1. A refused one leaves bank 1,
    // flag 0 and the swap count untouched.
    EXPECT_EQ(rf.active_bank(), c.swaps ? 0 : 1);
    EXPECT_EQ(rf.boot_flag(), c.swaps ? 1 : 0);
    EXPECT_EQ(rf.swaps(), c.swaps ? 1u : 0u);
  }
}

TEST(RfModule, ASessionResetKeepsFlashAndBootFlag) {
  RfModule rf = WritingModule();
  for (std::uint8_t b = 0; b < 4; ++b) WriteAndVerify(rf, b, 0x44);
  ASSERT_EQ(rf.Handle(sim::kCmdBootSwap, 0, kZeros).status, 0x06);
  // The reset drops test and flash-write mode only: the swapped flag and the written flash stay,
  // as the checks after it show.
  rf.ResetSession();
  EXPECT_FALSE(rf.test_mode());
  EXPECT_FALSE(rf.flash_write_mode());
  EXPECT_EQ(rf.boot_flag(), 1);
  EXPECT_EQ(rf.BlockSum(0), 1024u * 0x44);
  EXPECT_EQ(rf.Handle(sim::kCmdWriteBlock, 4, Block(1)).status, 0x15);  // modes are gone
}

}  // namespace
}  // namespace vlx::simtest
