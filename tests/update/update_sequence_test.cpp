/*
 * Drives RunUpdateSequence and UpdateWorker against a scripted port library and a scripted unit,
 * then decodes each frame written to the port. The checks cover the order of commands, the flash
 * block in each sub byte, block data and sums, pauses on the fake clock, the step counter,
 * recorded findings and the result code. The Sequence fixture loads a 32-block image whose byte
 * values name their block, so a sent block or a verify sum shows which image block it came from.
 * AnswerOnce swaps in one scripted answer per run, which the boot flag and fault tables use to
 * strike single steps. ExpectClosedProperly checks that a run, failed or not, ends with the
 * closing command and one close.
 */
#include "update/update_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "link/result_codes.h"
#include "support/frames.h"
#include "tests/common/memory_program_files.h"
#include "support/recording_messages.h"
#include "support/scripted_port_library.h"
#include "support/scripted_unit.h"
#include "update/firmware_image.h"

namespace vlx {
namespace {

using test::MakeFrame;
using test::MakeRfAnswer;
using test::WrittenRequest;
using Bytes = std::vector<std::uint8_t>;

// Port number the fixture places in state.unit_port; the open, the stored handle and the single
// close are all checked against ScriptedPortLibrary::HandleFor of this number.
constexpr std::uint16_t kUnitPort = 7;

// Commands as the RF module and the base unit know them.
constexpr std::uint8_t kUpdateMode = 0x9D;
// RF requests travel wrapped in an outer kUpdateMode frame (see WorkedLineBytes), while
// kUpdateMode and kClosing themselves go unwrapped to the base unit.
constexpr std::uint8_t kTestMode = 0x70;
constexpr std::uint8_t kFlashWrite = 0xD0;
constexpr std::uint8_t kEndFlashWrite = 0xD1;
constexpr std::uint8_t kGetBootFlag = 0xD7;
constexpr std::uint8_t kSendBlock = 0xDA;
constexpr std::uint8_t kVerify = 0xDC;
constexpr std::uint8_t kBootSwap = 0xE1;
constexpr std::uint8_t kClosing = 0xEE;

// Every byte of block n is n + 1, so each block's data and sum ((n + 1) * 1024) name it.
Bytes NumberedImage() {
  Bytes image(kMinimumImageSize);
  // For block 3 every byte is 4, and its 1024 bytes sum to 4096.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i / kBlockSize + 1);
  return image;
}

// Expected payload of one SendBlock request carrying image block `block`, built the same way
// NumberedImage builds that block.
Bytes ImageBlock(std::size_t block) { return Bytes(kBlockSize, static_cast<std::uint8_t>(block + 1)); }

Bytes ClosingCode() {
  // Expected data of the closing command: the first eight bytes of settings::kClosingCode.
  return Bytes(settings::kClosingCode, settings::kClosingCode + 8);
}

// An answer with no data from the base unit: the exchange result is 0.
Bytes EmptyPassThroughAnswer() { return MakeFrame(kUpdateMode, 0x06); }

// Fixture owning the fakes for one run; each test adjusts range, answers or state after SetUp and
// then calls Run or UpdateWorker.
class Sequence : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port library stamps write_times_ms on the same fake clock the sequence pauses on, which
    // the timing tests read.
    ports.clock = &clock;
    // The scripted unit answers the frames written to ports; override_answer later replaces single
    // answers.
    unit.AttachTo(ports);
    state.unit_port = kUnitPort;
    // End is exclusive: 0..32 covers flash blocks 0 to 31, the widest range the sequence accepts
    // (0..33 is refused).
    SetRange(0, 32);
    state.firmware_image = NumberedImage();
    // The verify requests carry these values, so a test that edits block_sums, as WorkedLineBytes
    // does, changes the bytes sent.
    state.block_sums = ComputeBlockSums(state.firmware_image);
    state.image_loaded = true;
  }

  // first == end, or end below first, is an empty range that still runs; a negative value or an
  // end above 32 makes Run refuse before opening.
  void SetRange(std::int32_t first, std::int32_t end) {
    state.descriptor.first_block = first;
    state.descriptor.end_block = end;
  }

  // Runs the whole sequence on the test thread and returns its result code; state keeps boot_flag,
  // counters and findings afterwards.
  std::int32_t Run() { return RunUpdateSequence(services, state); }
  // One step per UpdateMode, TestMode, Flash Write, Get Boot Flag, sent block and verify; BootSwap
  // and End Flash Write add none, so a full run is 4 + 26 + 32 = 62.
  std::int32_t Steps() const { return state.step_counter.load(); }

  // Answers the first request for which `match` holds with `answer`.
  void AnswerOnce(std::function<bool(const WrittenRequest&)> match, Bytes answer) {
    // The override is stored in the unit, so calling AnswerOnce again drops the earlier one; the
    // size_t argument is ignored.
    unit.override_answer = [match = std::move(match), answer = std::move(answer), used = false](
                               std::size_t, const WrittenRequest& r) mutable -> std::optional<Bytes> {
      // `used` is checked first, so after one hit, later matching requests (such as later verifies
      // when the fault table leaves sub open) get std::nullopt and the unit's normal answer.
      if (used || !match(r)) return std::nullopt;
      used = true;
      return answer;
    };
  }

  std::vector<WrittenRequest> Requests() const {
    std::vector<WrittenRequest> requests;
    for (const Bytes& w : ports.writes) {
      std::optional<WrittenRequest> r = test::DecodeRequest(w);
      // An undecodable write fails the test but is skipped, so the command lists still compare and
      // show where they diverge.
      EXPECT_TRUE(r.has_value()) << "undecodable frame of " << w.size() << " bytes";
      if (r) requests.push_back(std::move(*r));
    }
    return requests;
  }

  // Commands in the order sent; RF commands as they are, base unit commands as well.
  std::vector<std::uint8_t> Commands() const {
    std::vector<std::uint8_t> commands;
    // Decoding unwraps RF requests, so TestMode appears here as 0x70 even though its outer frame
    // on the line carries 0x9D.
    for (const WrittenRequest& r : Requests()) commands.push_back(r.frame.command);
    return commands;
  }

  // Sub bytes of the RF requests with `command`, in order.
  std::vector<std::uint8_t> SubBytes(std::uint8_t command) const {
    std::vector<std::uint8_t> subs;
    for (const WrittenRequest& r : Requests()) {
      // For SendBlock and Verify the sub byte is the flash block number, which the boot flag can
      // move away from the image block.
      if (r.to_rf && r.frame.command == command) subs.push_back(r.frame.sub);
    }
    return subs;
  }

  std::vector<Bytes> DataOf(std::uint8_t command) const {
    std::vector<Bytes> data;
    for (const WrittenRequest& r : Requests()) {
      if (r.to_rf && r.frame.command == command) data.push_back(r.frame.data);
    }
    return data;
  }

  // The closing command went out last, and the port was closed once, after it.
  void ExpectClosedProperly() const {
    const std::vector<WrittenRequest> requests = Requests();
    ASSERT_FALSE(requests.empty());
    // The last decoded request went to the base unit, not through the RF wrapper.
    EXPECT_FALSE(requests.back().to_rf);
    EXPECT_EQ(requests.back().frame.command, kClosing);
    EXPECT_EQ(requests.back().frame.data, ClosingCode());
    // Exactly one close, on the handle of kUnitPort.
    EXPECT_EQ(ports.closes, std::vector<PortHandle>{test::ScriptedPortLibrary::HandleFor(kUnitPort)});
    // Nothing, not even a flush, follows the close.
    EXPECT_EQ(ports.calls.back().kind, test::ScriptedPortLibrary::CallKind::kClose);
    EXPECT_TRUE(ports.open_now.empty());
  }

  test::ScriptedPortLibrary ports;
  test::ScriptedUnit unit;
  FakeClock clock;
  test::RecordingMessages messages;
  test::MemoryProgramFiles files;
  // Declared after the four fakes so they exist before it takes them; moved above them, it would
  // be handed unconstructed members.
  UpdateServices services{ports, clock, messages, files};
  // Carries the inputs (port, range, image, sums), the boot flag from run to run, counters,
  // findings and the worker's status and finished flag.
  SharedUpdateState state;
};

std::vector<std::uint8_t> Ascending(int from, int to) {  // from..to inclusive
  std::vector<std::uint8_t> v;
  for (int i = from; i <= to; ++i) v.push_back(static_cast<std::uint8_t>(i));
  return v;
}

// The 26 flash blocks a full-range run sends with boot flag 0: 0-3, 8-28 and 31; blocks 4-7, 29
// and 30 are only verified.
std::vector<std::uint8_t> SentBlocksOfFullRange() {
  std::vector<std::uint8_t> v = Ascending(0, 3);
  const std::vector<std::uint8_t> middle = Ascending(8, 28);
  v.insert(v.end(), middle.begin(), middle.end());
  v.push_back(31);
  return v;
}

// --- A whole run -------------------------------------------------------------------------------------

TEST_F(Sequence, FullRangeWithBootFlagZero) {
  EXPECT_EQ(Run(), 7);  // End Flash Write mode's inner answer without data

  // A single open with 5120-byte queues at 19200, and its handle stored back in state.
  ASSERT_EQ(ports.opens.size(), 1u);
  EXPECT_EQ(ports.opens[0].port, kUnitPort);
  EXPECT_EQ(ports.opens[0].rx_queue, 5120);
  EXPECT_EQ(ports.opens[0].tx_queue, 5120);
  EXPECT_EQ(ports.opens[0].line_speed, 19200);
  EXPECT_EQ(state.port_handle, test::ScriptedPortLibrary::HandleFor(kUnitPort));
  using Kind = test::ScriptedPortLibrary::CallKind;
  // The two calls after the first are flushes, with b 0 then 1.
  ASSERT_GE(ports.calls.size(), 3u);
  EXPECT_EQ(ports.calls[1].kind, Kind::kFlush);
  EXPECT_EQ(ports.calls[1].b, 0);
  EXPECT_EQ(ports.calls[2].kind, Kind::kFlush);
  EXPECT_EQ(ports.calls[2].b, 1);

  // 4 setup commands, 26 blocks, 32 verifies, then BootSwap, End Flash Write and closing.
  std::vector<std::uint8_t> expected_commands = {kUpdateMode, kTestMode, kFlashWrite, kGetBootFlag};
  expected_commands.insert(expected_commands.end(), 26, kSendBlock);
  expected_commands.insert(expected_commands.end(), 32, kVerify);
  expected_commands.insert(expected_commands.end(), {kBootSwap, kEndFlashWrite, kClosing});
  EXPECT_EQ(Commands(), expected_commands);
  // UpdateMode goes unwrapped: a 5-byte header, then a little-endian sum of every byte before it,
  // 0x01 + 0x9D = 0x9E.
  EXPECT_EQ(ports.writes[0], (Bytes{0x01, 0x9D, 0x00, 0x00, 0x00, 0x9E, 0x00}));  // UpdateMode

  EXPECT_EQ(SubBytes(kSendBlock), SentBlocksOfFullRange());
  const std::vector<Bytes> blocks = DataOf(kSendBlock);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    EXPECT_EQ(blocks[k], ImageBlock(SentBlocksOfFullRange()[k])) << "request " << k;
  }
  EXPECT_EQ(SubBytes(kVerify), Ascending(0, 31));
  const std::vector<Bytes> sums = DataOf(kVerify);
  for (std::size_t j = 0; j < sums.size(); ++j) {
    // Verify j carries the sum of image block j, whose bytes are all j + 1: (j + 1) * 1024,
    // little-endian.
    EXPECT_EQ(sums[j], test::Le32(static_cast<std::uint32_t>((j + 1) * 1024))) << "verify " << j;
  }
  const Bytes four_zero{0, 0, 0, 0};
  // Flash Write and End Flash Write send the same four bytes.
  const Bytes flash_write{0x00, 0x04, 0x03, 0x09};
  EXPECT_EQ(DataOf(kTestMode), std::vector<Bytes>{(Bytes{0x00, 0x06, 0x00, 0x00})});
  EXPECT_EQ(DataOf(kFlashWrite), std::vector<Bytes>{flash_write});
  EXPECT_EQ(DataOf(kGetBootFlag), std::vector<Bytes>{four_zero});
  EXPECT_EQ(DataOf(kBootSwap), std::vector<Bytes>{four_zero});
  EXPECT_EQ(DataOf(kEndFlashWrite), std::vector<Bytes>{flash_write});

  // 62 = 4 + 26 sent + 32 verified.
  EXPECT_EQ(Steps(), 62);
  EXPECT_EQ(state.blocks_sent, 26);
  EXPECT_EQ(state.blocks_verified, 32);
  EXPECT_EQ(state.boot_flag, 0);
  ExpectClosedProperly();
  EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(Sequence, WorkedLineBytes) {
  SetRange(8, 9);
  // Set so the verify bytes below show this value instead of the image's own sum.
  state.block_sums[8] = 0x0001F3A0;
  Run();
  // TestMode ON, wrapped, as it goes on the line.
  ASSERT_GE(ports.writes.size(), 2u);
  // Outer 01 9D 02 with length 0x000B, the 11-byte inner TestMode frame, then the outer sum
  // 0x01A1, which is 0xAB for the outer header plus 0xF6 for the inner bytes.
  EXPECT_EQ(ports.writes[1], (Bytes{0x01, 0x9D, 0x02, 0x0B, 0x00, 0x01, 0x70, 0x00, 0x04, 0x00,
                                    0x00, 0x06, 0x00, 0x00, 0x7B, 0x00, 0xA1, 0x01}));
  // The inner frame of the verify request for flash block 8.
  const auto verify = std::find_if(ports.writes.begin(), ports.writes.end(), [](const Bytes& w) {
    // w[6] is the inner command: it follows the 5-byte outer header and the inner start byte.
    return w.size() > 6 && w[6] == kVerify;
  });
  ASSERT_NE(verify, ports.writes.end());
  // Strip the 5-byte outer header and the 2-byte outer sum.
  const Bytes inner(verify->begin() + 5, verify->end() - 2);
  // Sub 08 is the block, length 4, data 0x0001F3A0 little-endian from block_sums[8], and 7D 02 is
  // 0x027D, the sum of the nine bytes before it.
  EXPECT_EQ(inner, (Bytes{0x01, 0xDC, 0x08, 0x04, 0x00, 0xA0, 0xF3, 0x01, 0x00, 0x7D, 0x02}));
  // A block request is 1038 bytes on the line.
  const auto block = std::find_if(ports.writes.begin(), ports.writes.end(), [](const Bytes& w) {
    return w.size() > 6 && w[6] == kSendBlock;
  });
  ASSERT_NE(block, ports.writes.end());
  // 1038 = 5 outer header + 5 inner header + 1024 data + 2 inner sum + 2 outer sum.
  EXPECT_EQ(block->size(), 1038u);
}

TEST_F(Sequence, ClosingCommandCarriesTheEightByteCode) {
  Run();
  const Bytes& closing = ports.writes.back();
  // 15 = 5-byte header (command 0xEE, sub 0, length 8) + 8 code bytes + 2 sum bytes.
  ASSERT_EQ(closing.size(), 15u);
  EXPECT_EQ(Bytes(closing.begin(), closing.begin() + 5), (Bytes{0x01, 0xEE, 0x00, 0x08, 0x00}));
  EXPECT_EQ(Bytes(closing.begin() + 5, closing.begin() + 13), ClosingCode());
}

// --- Boot flag and the two boot banks ----------------------------------------------------------------

TEST_F(Sequence, NonzeroBootFlagSwapsTheBootBanks) {
  // Byte 3 of the answer becomes the flag, as byte 2 is zero.
  unit.boot_flag_data = {0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.boot_flag, 1);

  std::vector<std::uint8_t> expected_subs = SentBlocksOfFullRange();
  // With a nonzero flag, image blocks 0-3 are written to flash blocks 4-7; the data still comes
  // from image blocks 0-3.
  for (std::size_t k = 0; k < 4; ++k) expected_subs[k] = static_cast<std::uint8_t>(k + 4);
  EXPECT_EQ(SubBytes(kSendBlock), expected_subs);
  const std::vector<Bytes> blocks = DataOf(kSendBlock);
  ASSERT_EQ(blocks.size(), 26u);
  for (std::size_t k = 0; k < 26; ++k) {
    EXPECT_EQ(blocks[k], ImageBlock(SentBlocksOfFullRange()[k])) << "data comes from the image block";
  }

  EXPECT_EQ(SubBytes(kVerify), Ascending(0, 31));
  const std::vector<Bytes> sums = DataOf(kVerify);
  ASSERT_EQ(sums.size(), 32u);
  for (std::size_t j = 0; j < 32; ++j) {
    std::size_t image_block = j;
    // Flash 0-3 are checked against image 4-7's sums and flash 4-7 against image 0-3's: verify 1
    // carries (5 + 1) * 1024 = 6144.
    if (j <= 3) image_block = j + 4;
    else if (j <= 7) image_block = j - 4;
    EXPECT_EQ(sums[j], test::Le32(static_cast<std::uint32_t>((image_block + 1) * 1024))) << "verify " << j;
  }
  // The swap changes addresses only, not counts.
  EXPECT_EQ(Steps(), 62);
}

// One Get Boot Flag answer and the flag expected before and after the run.
struct BootFlagCase {
  const char* name;
  Bytes answer_data;
  std::int32_t flag_before;
  std::int32_t flag_after;
};

// gtest prints a failing case by its name instead of its raw bytes.
void PrintTo(const BootFlagCase& c, std::ostream* os) { *os << c.name; }

class BootFlag : public Sequence, public ::testing::WithParamInterface<BootFlagCase> {};

TEST_P(BootFlag, SetOnlyFromAFullAnswerWithByte2Zero) {
  const BootFlagCase& c = GetParam();
  unit.boot_flag_data = c.answer_data;
  state.boot_flag = c.flag_before;
  // One block keeps the run short: 4 + 1 sent + 1 verified = 6 steps.
  SetRange(0, 1);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.boot_flag, c.flag_after);
  EXPECT_EQ(Steps(), 6);  // a kept flag is no failure
  // The single send lands on flash block 4 when the resulting flag is nonzero, else on 0.
  EXPECT_EQ(SubBytes(kSendBlock), std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.flag_after ? 4 : 0)});
}

// The flag is set only from an answer with at least four data bytes and byte 2 zero; bytes 0 and 1
// and bytes past byte 3 do not count.
INSTANTIATE_TEST_SUITE_P(
    Sequence, BootFlag,
    ::testing::Values(BootFlagCase{"Set", {0, 0, 0, 5}, 0, 5},
                      BootFlagCase{"SetToHighestByte", {0, 0, 0, 0xFF}, 0, 255},
                      BootFlagCase{"ClearedByZero", {0, 0, 0, 0}, 9, 0},
                      BootFlagCase{"OtherBytesIgnored", {0x11, 0x22, 0x00, 0x03, 0x55}, 0, 3},
                      BootFlagCase{"GateNotZeroKeepsZero", {0, 0, 1, 5}, 0, 0},
                      BootFlagCase{"GateNotZeroKeepsEarlier", {0, 0, 1, 5}, 9, 9},
                      BootFlagCase{"ThreeBytesKeep", {0, 0, 0}, 9, 9},
                      BootFlagCase{"NoDataKeeps", {}, 9, 9}),
    [](const auto& tc) { return std::string(tc.param.name); });

// An outer answer with no data leaves the earlier flag 3 in place, and the run completes all 62
// steps.
TEST_F(Sequence, BootFlagAnswerWithoutOuterDataKeepsFlagAndGoesOn) {
  state.boot_flag = 3;
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kGetBootFlag; },
             EmptyPassThroughAnswer());
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.boot_flag, 3);
  EXPECT_EQ(Steps(), 62);
}

TEST_F(Sequence, BootFlagIgnoresBytesTrailingAShortInnerAnswer) {
  // The inner frame holds two data bytes; four more bytes trail it inside the outer answer.
  // Counting the outer result would take a zeroed byte 2 and a trailing byte 3 for a flag.
  state.boot_flag = 3;
  Bytes inner = MakeFrame(kGetBootFlag, 0x06, Bytes{0x00, 0x00});
  inner.insert(inner.end(), {0x00, 0x00, 0x00, 0x09});
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kGetBootFlag; },
             MakeFrame(0x9D, 0x06, inner));
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.boot_flag, 3);
}

TEST_F(Sequence, BootFlagSurvivesIntoTheNextRun) {
  // The first run sets the flag to 1.
  unit.boot_flag_data = {0, 0, 0, 1};
  ASSERT_EQ(Run(), 7);
  ASSERT_EQ(state.boot_flag, 1);

  unit.boot_flag_data = {0, 0, 2, 0};  // the second run's answer cannot set it
  // Clearing writes limits SubBytes to the second run's requests; the other port records still
  // hold both runs.
  ports.writes.clear();
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.boot_flag, 1);
  // The second run's first send still goes to flash block 4, so the kept flag also drives the
  // swap.
  EXPECT_EQ(SubBytes(kSendBlock)[0], 4);
}

// --- Loops that end early, and ranges without blocks -----------------------------------------------

TEST_F(Sequence, BlockAnswerWithoutDataStopsSendingAndVerifyStartsAtFirstBlock) {
  // Block 2 is sent, but its empty answer ends the send loop without counting it: blocks_sent is 2
  // and steps are 4 + 2 + 32 = 38.
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kSendBlock && r.frame.sub == 2; },
             EmptyPassThroughAnswer());
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(SubBytes(kSendBlock), Ascending(0, 2));
  EXPECT_EQ(SubBytes(kVerify), Ascending(0, 31));
  EXPECT_EQ(state.blocks_sent, 2);
  EXPECT_EQ(Steps(), 4 + 2 + 32);
  ExpectClosedProperly();
  // The finding names the step and block 2, with code 0.
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kSendingEndedEarly, "Send Firmware", 2, 0}}));
}

TEST_F(Sequence, VerifyAnswerWithoutDataStopsVerifyAndBootSwapFollows) {
  // Verify 5 ends its loop uncounted: 5 verified, 4 + 26 + 5 = 35 steps, and BootSwap still goes
  // out once.
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kVerify && r.frame.sub == 5; },
             EmptyPassThroughAnswer());
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(SubBytes(kVerify), Ascending(0, 5));
  EXPECT_EQ(SubBytes(kBootSwap).size(), 1u);
  EXPECT_EQ(state.blocks_verified, 5);
  EXPECT_EQ(Steps(), 4 + 26 + 5);
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kVerifyEndedEarly, "Verify", 5, 0}}));
}

TEST_F(Sequence, RangeOfSkippedBlocksOnly) {
  // 4..8 holds only skipped blocks: no SendBlock at all, four verifies, 4 + 0 + 4 = 8 steps.
  SetRange(4, 8);
  EXPECT_EQ(Run(), 7);
  EXPECT_TRUE(SubBytes(kSendBlock).empty());
  EXPECT_EQ(SubBytes(kVerify), Ascending(4, 7));
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{kUpdateMode, kTestMode, kFlashWrite, kGetBootFlag,
                                                   kVerify, kVerify, kVerify, kVerify, kBootSwap,
                                                   kEndFlashWrite, kClosing}));
  EXPECT_EQ(Steps(), 8);
}

TEST_F(Sequence, SkippedBlocksAtTheTopOfTheRange) {
  // Of blocks 28 to 31, 29 and 30 are skipped.
  SetRange(28, 32);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(SubBytes(kSendBlock), (std::vector<std::uint8_t>{28, 31}));
  EXPECT_EQ(SubBytes(kVerify), Ascending(28, 31));
}

TEST_F(Sequence, EmptyRangeGoesFromBootFlagToBootSwapAfterThreePauses) {
  // first == end: both loops are empty, a finding with block -1 is recorded, and no block or
  // verify goes out.
  SetRange(5, 5);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{kUpdateMode, kTestMode, kFlashWrite, kGetBootFlag,
                                                   kBootSwap, kEndFlashWrite, kClosing}));
  // Seven exchanges of 300 ms each, 300 ms after UpdateMode, 50 ms after each of TestMode
  // ON, FLASH Write mode, Get Boot Flg, both empty loops, BootSwap and End Flash Write mode.
  EXPECT_EQ(clock.Milliseconds(), 7 * 300 + 300 + 7 * 50);
  ASSERT_EQ(ports.write_times_ms.size(), 7u);
  // UpdateMode's 300 ms exchange plus the 300 ms pause after it.
  EXPECT_EQ(ports.write_times_ms[1] - ports.write_times_ms[0], 300 + 300);
  // Writes 3 and 4 are Get Boot Flag and BootSwap: its exchange, its own pause, and one pause per
  // empty loop.
  EXPECT_EQ(ports.write_times_ms[4] - ports.write_times_ms[3], 300 + 3 * 50);
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kEmptyRange, "", -1, 0}}));
}

TEST_F(Sequence, EndBelowFirstIsAnEmptyRange) {
  // End below first counts as empty rather than refused, since both values lie within 0..32.
  SetRange(9, 2);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{kUpdateMode, kTestMode, kFlashWrite, kGetBootFlag,
                                                   kBootSwap, kEndFlashWrite, kClosing}));
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kEmptyRange, "", -1, 0}}));
}

TEST_F(Sequence, NoPauseBetweenBlocks) {
  SetRange(8, 11);
  Run();
  const std::vector<std::uint8_t> commands = Commands();
  const auto first_block = static_cast<std::size_t>(
      std::find(commands.begin(), commands.end(), kSendBlock) - commands.begin());
  // Three blocks (8 to 10) are sent, so the fourth request from the first block is the first
  // verify.
  ASSERT_EQ(commands[first_block + 3], kVerify);
  const std::vector<std::int64_t>& t = ports.write_times_ms;
  EXPECT_EQ(t[first_block] - t[first_block - 1], 300 + 50);  // after Get Boot Flg
  // Consecutive blocks are apart only by the 300 ms exchange.
  EXPECT_EQ(t[first_block + 1] - t[first_block], 300);
  EXPECT_EQ(t[first_block + 2] - t[first_block + 1], 300);
  EXPECT_EQ(t[first_block + 3] - t[first_block + 2], 300 + 50);  // after the loop
  EXPECT_EQ(t[first_block + 4] - t[first_block + 3], 300);
}

// --- Open failure, ignored answers, the sequence result ------------------------------------------

TEST_F(Sequence, OpenFailureShowsMessageAndSendsNothing) {
  // A failing open makes Run return -4 after one message box, before any flush or write.
  ports.open_results[kUnitPort] = -1;
  EXPECT_EQ(Run(), -4);
  EXPECT_EQ(messages.Boxes(), (std::vector<test::RecordingMessages::Box>{{u"USBオープンエラー", MB_OK}}));
  EXPECT_TRUE(ports.writes.empty());
  EXPECT_TRUE(ports.flushes.empty());
  EXPECT_TRUE(ports.closes.empty());
  EXPECT_EQ(Steps(), 0);
}

TEST_F(Sequence, UpdateModeRefusedGoesOn) {
  // A refusal status from the base unit on UpdateMode is not judged; all 62 steps still run.
  AnswerOnce([](const WrittenRequest& r) { return !r.to_rf && r.frame.command == kUpdateMode; },
             MakeFrame(kUpdateMode, 0x15));
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(Steps(), 62);
  ExpectClosedProperly();
}

TEST_F(Sequence, UpdateModeWithoutAnswerGoesOn) {
  // Not even an empty reply to UpdateMode stops the run.
  AnswerOnce([](const WrittenRequest& r) { return !r.to_rf && r.frame.command == kUpdateMode; }, {});
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(Steps(), 62);
}

TEST_F(Sequence, TestModeWithoutAnswer) {
  // A missing RF answer to TestMode ends the run at once: only UpdateMode is counted, and closing
  // follows TestMode directly.
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kTestMode; }, {});
  EXPECT_EQ(Run(), kErrNoAnswer);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{kUpdateMode, kTestMode, kClosing}));
  ExpectClosedProperly();
}

TEST_F(Sequence, ResultIsTheSizeOfEndFlashWriteModesInnerAnswer) {
  // Three data bytes make the inner answer 7 + 3 = 10 bytes, which becomes the result; a plain
  // run's 7 is the inner frame with no data.
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kEndFlashWrite; },
             MakeRfAnswer(kEndFlashWrite, Bytes{1, 2, 3}));
  EXPECT_EQ(Run(), 10);
}

TEST_F(Sequence, EndFlashWriteAnswerWithoutDataIsTheResultZero) {
  // With no inner frame the exchange result is 0 and that is returned, with the close still done.
  AnswerOnce([](const WrittenRequest& r) { return r.frame.command == kEndFlashWrite; },
             EmptyPassThroughAnswer());
  EXPECT_EQ(Run(), 0);
  ExpectClosedProperly();
}

TEST_F(Sequence, InnerRefusalStatusIsNotJudged) {
  // These answers change the argument before the one the fault table's Status rows vary; that
  // status is only recorded, with block -1 for BootSwap, and all 32 blocks are still verified.
  unit.override_answer = [](std::size_t, const WrittenRequest& r) -> std::optional<Bytes> {
    if (r.frame.command == kVerify && r.frame.sub == 3) return MakeRfAnswer(kVerify, {}, 0x15);
    if (r.frame.command == kBootSwap) return MakeRfAnswer(kBootSwap, {}, 0x09);
    return std::nullopt;
  };
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.blocks_verified, 32);
  // Not judged, but recorded, with the request and the image block.
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kInnerRefusal, "Verify", 3, 0x15},
                                                     {FindingKind::kInnerRefusal, "BootSwap", -1, 0x09}}));
}

TEST_F(Sequence, AFullRunWithEveryInnerAnswerAcceptedRecordsNothingAndTheNextRunStartsClean) {
  // Findings are cleared when a run starts, so this stale entry is gone afterwards.
  state.findings.push_back({FindingKind::kEmptyRange, "", -1, 0});  // left by an earlier run
  EXPECT_EQ(Run(), 7);
  EXPECT_TRUE(state.findings.empty());
}

// Blocks that are never sent (4 to 7, 29, 30) are still verified; what a module answers
// about them is not known, so a refusal there is no finding. The same refusal for a block
// that was sent is one.
TEST_F(Sequence, RefusedVerificationsOfNeverSentBlocksAreNoFinding) {
  unit.override_answer = [](std::size_t, const WrittenRequest& r) -> std::optional<Bytes> {
    // Blocks 5 and 29 are not sent in this run, block 9 is, so only 9 is recorded.
    if (r.frame.command == kVerify && (r.frame.sub == 5 || r.frame.sub == 29 || r.frame.sub == 9)) {
      return MakeRfAnswer(kVerify, {}, 0x15);
    }
    return std::nullopt;
  };
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(state.findings, (std::vector<RunFinding>{{FindingKind::kInnerRefusal, "Verify", 9, 0x15}}));
}

TEST_F(Sequence, ClosingCommandFailureIsIgnored) {
  // A failure status on the closing reply neither changes the result nor skips the close.
  AnswerOnce([](const WrittenRequest& r) { return !r.to_rf && r.frame.command == kClosing; },
             MakeFrame(kClosing, 0x09));
  EXPECT_EQ(Run(), 7);
  ExpectClosedProperly();
}

// --- Ranges that the image and the sums cannot serve ---------------------------------------------

TEST_F(Sequence, RefusesRangeOrImageItCannotServeBeforeOpening) {
  // Each case is outside 0..32, has an image one byte short of kMinimumImageSize, or has an empty
  // image with an empty range; all are refused before the port is touched.
  struct Case {
    std::int32_t first, end;
    std::size_t image_size;
  };
  for (const Case& c : {Case{-1, 5, kMinimumImageSize}, Case{0, -1, kMinimumImageSize},
                        Case{0, 33, kMinimumImageSize}, Case{-1, -1, kMinimumImageSize},
                        Case{0, 32, kMinimumImageSize - 1}, Case{0, 0, 0}}) {
    SetRange(c.first, c.end);
    state.firmware_image.assign(c.image_size, 0x01);
    EXPECT_EQ(Run(), kErrSequenceRangeRefused) << c.first << ".." << c.end << ", " << c.image_size;
  }
  // Checked after all six cases, so none of them opened, wrote or showed a message.
  EXPECT_TRUE(ports.opens.empty());
  EXPECT_TRUE(ports.writes.empty());
  EXPECT_TRUE(messages.Boxes().empty());
  EXPECT_EQ(Steps(), 0);
}

// --- The worker -----------------------------------------------------------------------------------

TEST_F(Sequence, WorkerStoresResultThenRaisesFinished) {
  state.update_status.store(kUpdateRunning);
  // The worker runs the sequence on its own thread; the loop below yields until it raises
  // finished.
  std::thread worker([this] { UpdateWorker(services, state); });
  while (!state.finished.load(std::memory_order_acquire)) std::this_thread::yield();
  // Read after finished is seen, so the result 7 must already be stored by then.
  EXPECT_EQ(state.update_status.load(std::memory_order_acquire), 7);
  worker.join();
  // After join, the worker's other writes to state are visible as well.
  EXPECT_EQ(state.blocks_sent, 26);
}

TEST_F(Sequence, WorkerStoresOpenFailure) {
  // Another failing open value, -2, also ends as -4, stored by the worker run here on the test
  // thread.
  ports.open_results[kUnitPort] = -2;
  state.update_status.store(kUpdateRunning);
  UpdateWorker(services, state);
  EXPECT_TRUE(state.finished.load());
  EXPECT_EQ(state.update_status.load(), -4);
}

// --- Faults against every step ----------------------------------------------------------------------

struct FaultStep {
  const char* name;
  std::uint8_t command;
  int sub;                     // -1: any
  std::int32_t steps_before;   // step counter when the fault strikes (range 0..32, flag 0)
};

// One wrong answer and the result code it must produce; answer builds it for the struck request's
// inner command.
struct Fault {
  const char* name;
  std::int32_t code;
  Bytes (*answer)(std::uint8_t inner_command);
};

// MiddleBlock sub 12 strikes after 4 setup steps and blocks 0-3 and 8-11, giving 12; MiddleVerify
// 16 after 4 + 26 + 16 = 46; BootSwap and End Flash Write both stand at 62.
const FaultStep kFaultSteps[] = {
    {"TestModeOn", kTestMode, -1, 1},      {"FlashWriteMode", kFlashWrite, -1, 2},
    {"GetBootFlg", kGetBootFlag, -1, 3},   {"FirstBlock", kSendBlock, 0, 4},
    {"MiddleBlock", kSendBlock, 12, 12},   {"LastBlock", kSendBlock, 31, 29},
    {"FirstVerify", kVerify, 0, 30},       {"MiddleVerify", kVerify, 16, 46},
    {"LastVerify", kVerify, 31, 61},       {"BootSwap", kBootSwap, -1, 62},
    {"EndFlashWriteMode", kEndFlashWrite, -1, 62},
};

// Each row spoils one part of an RF answer: the status after 0x06, the trailing sum, the outer
// command, the start byte, its presence, its size, or an inner header cut to three of its five
// bytes.
const Fault kFaults[] = {
    {"Status09", kErrStatus09, [](std::uint8_t c) { return MakeRfAnswer(c, {}, 0x06, 0x09); }},
    {"Status0F", kErrStatus0F, [](std::uint8_t c) { return MakeRfAnswer(c, {}, 0x06, 0x0F); }},
    {"StatusNak", kErrStatusNak, [](std::uint8_t c) { return MakeRfAnswer(c, {}, 0x06, 0x15); }},
    {"StatusOther", kErrStatusOther, [](std::uint8_t c) { return MakeRfAnswer(c, {}, 0x06, 0x07); }},
    {"WrongSum", kErrSum,
     [](std::uint8_t c) {
       Bytes a = MakeRfAnswer(c);
       // Flipping a bit of the final byte, part of the outer sum, breaks only the sum.
       a.back() ^= 0x01;
       return a;
     }},
    {"WrongCommand", kErrCommandByte,
     [](std::uint8_t c) { return MakeFrame(0x9E, 0x06, MakeFrame(c, 0x06)); }},
    {"WrongStartByte", kErrStartByte,
     [](std::uint8_t c) {
       Bytes a = MakeRfAnswer(c);
       // The frames checked above start with 0x01; this one starts with 0x02.
       a[0] = 0x02;
       return a;
     }},
    {"NoAnswer", kErrNoAnswer, [](std::uint8_t) { return Bytes{}; }},
    {"Oversize", kErrAnswerTooLarge, [](std::uint8_t c) { return MakeRfAnswer(c, Bytes(1100, 0)); }},
    {"InnerHeaderShort", kErrInnerHeaderShort,
     [](std::uint8_t) { return MakeFrame(0x9D, 0x06, Bytes{0x01, 0x02, 0x03}); }},
};

class FaultTable : public Sequence,
                   public ::testing::WithParamInterface<std::tuple<FaultStep, Fault>> {};

TEST_P(FaultTable, StopsThereClosesAndReportsTheCode) {
  const auto& [step, fault] = GetParam();
  // A C++17 lambda cannot capture a structured binding, so step is copied in by an init capture.
  const auto matches = [step = step](const WrittenRequest& r) {
    // Only RF requests match, so the unit-bound UpdateMode and closing are never struck.
    return r.to_rf && r.frame.command == step.command && (step.sub < 0 || r.frame.sub == step.sub);
  };
  // When sub is -1, only the first request with that command is struck.
  AnswerOnce(matches, fault.answer(step.command));

  EXPECT_EQ(Run(), fault.code);
  // The struck request is not counted, so the counter stops at the step before it.
  EXPECT_EQ(Steps(), step.steps_before);
  // The faulted request was the last one for the RF module.
  std::vector<WrittenRequest> requests = Requests();
  ASSERT_GE(requests.size(), 2u);
  // The last request is the closing, so the one before it is the struck one: nothing else went to
  // the RF module after it.
  EXPECT_TRUE(matches(requests[requests.size() - 2]));
  ExpectClosedProperly();
}

// 11 steps times 10 faults give 110 cases, each named step_fault, such as MiddleBlock_WrongSum.
INSTANTIATE_TEST_SUITE_P(Sequence, FaultTable,
                         ::testing::Combine(::testing::ValuesIn(kFaultSteps), ::testing::ValuesIn(kFaults)),
                         [](const auto& tc) {
                           return std::string(std::get<0>(tc.param).name) + "_" +
                                  std::get<1>(tc.param).name;
                         });

}  // namespace
}  // namespace vlx
