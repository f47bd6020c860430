// The update controller against a recording window, the simulated unit and the fake clock: what
// the operator sees for every way a run can end, the order in which the window is changed,
// the progress formula, and what survives from one run to the next.
#include "update/update_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/frame.h"
#include "sim/fault_plan.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "support/controller_fakes.h"
#include "tests/common/memory_program_files.h"
#include "update/firmware_image.h"

namespace vlx {
namespace {

using controller_test::CallLog;
using test::MemoryProgramFiles;
using controller_test::RecordingHost;
using controller_test::TableMessages;

// The in-memory files and the controller share this folder, so the controller finds the firmware
// put there.
constexpr char16_t kFolder[] = u"/opt/vlx880gw";

// 32 blocks whose sums all differ, so a block sent from the wrong place shows.
std::vector<std::uint8_t> TestImage(std::size_t size = kMinimumImageSize) {
  std::vector<std::uint8_t> image(size);
  // Byte i is 7 times its block index plus i modulo 13, wrapped to a byte. Block b's bytes start
  // at 7b, so its sum differs from every other block's.
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>((i / kBlockSize) * 7 + i % 13);
  return image;
}

// Box entries are logged as "box:", the message box flags, a colon and the text. The info box uses
// MB_ICONINFORMATION and the warning box plain MB_OK.
const std::string kBoxInfo = "box:" + std::to_string(MB_ICONINFORMATION) + ":";
const std::string kBoxWarn = "box:" + std::to_string(MB_OK) + ":";

class ControllerTest : public ::testing::Test {
 public:  // the early-end cases arrange the fixture's parts
  // A 0..32 block range, with step_total computed from it as 68, and a valid image in the folder.
  ControllerTest() {
    state.descriptor.region = u"EU";
    state.descriptor.first_block = 0;
    state.descriptor.end_block = 32;
    state.step_total = StepTotal(state.descriptor);
    files.Put(kFirmwareFileName, TestImage());
    // Timers started on the recording window call back into the controller, so progress ticks
    // happen during the run.
    host.on_timer = [this](std::uint32_t id) { controller.OnTimer(id); };
  }

  void AddFault(const char* text) {
    sim::FaultParseResult parsed = sim::ParseFault(text);
    ASSERT_TRUE(parsed.fault) << parsed.error;
    unit.faults().Add(*parsed.fault);
  }

  // The inner sub bytes of the block writes (0xDA) sent from the `from`-th write on.
  std::vector<std::uint8_t> BlockSubs(std::size_t from = 0) const {
    std::vector<std::uint8_t> subs;
    const auto writes = ports.Writes();
    for (std::size_t i = from; i < writes.size(); ++i) {
      const auto& w = writes[i];
      // A block write is a pass-through frame longer than 7 bytes with 0xDA at byte 6; byte 7 is
      // its sub byte, which shows the flash block it targets.
      if (w.size() > 7 && w[1] == kCommandPassThrough && w[6] == 0xDA) subs.push_back(w[7]);
    }
    return subs;
  }

  // `reserved`: ports opened with a reservation, which the scan rightly leaves alone.
  void ExpectNothingRunning(std::uint32_t reserved = 0) {
    // Apart from reserved ports, the checks ask for no dispatch loop, no timer, no finished
    // worker, an untouched status and no loaded image.
    EXPECT_EQ(ports.open_ports(), reserved) << "a port was left open";
    EXPECT_EQ(host.dispatch_calls, 0) << "the wait loop ran";
    EXPECT_FALSE(host.timer_active);
    EXPECT_FALSE(state.finished.load()) << "a worker ran";
    EXPECT_EQ(state.update_status.load(), kUpdateRunning);
    EXPECT_FALSE(state.image_loaded);
    EXPECT_TRUE(state.firmware_image.empty());
    EXPECT_FALSE(controller.IsRunning());
  }

  FakeClock clock;
  CallLog log;
  RecordingHost host{log, clock};
  TableMessages messages{log};
  MemoryProgramFiles files{kFolder};
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports{unit, clock};
  UpdateServices services{ports, clock, messages, files};
  SharedUpdateState state;
  UpdateController controller{host, services, state, kFolder};
};

// ---------------------------------------------------------------------------------------------
// Early ends: one box, nothing else changes on the window, no timer, no worker, no open port.

struct EarlyEnd {
  const char* name;
  std::function<void(ControllerTest&)> arrange;
  RunOutcome outcome;
  std::vector<std::string> log;
  std::uint32_t reserved = 0;  // ports left open with a reservation
};
void PrintTo(const EarlyEnd& end, std::ostream* out) { *out << end.name; }

class ControllerEarlyEndTest : public ControllerTest,
                               public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(ControllerEarlyEndTest, ShowsItsMessageAndLeavesTheWindowAsItWas) {
  // The log must match exactly, so any extra change to the window fails the case.
  GetParam().arrange(*this);
  controller.StartUpdate();

  EXPECT_EQ(log.Entries(), GetParam().log);
  EXPECT_EQ(controller.LastReport().outcome, GetParam().outcome);
  ExpectNothingRunning(GetParam().reserved);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCheck, ControllerEarlyEndTest,
    ::testing::Values(
        EarlyEnd{"CheckPortFails",
                 [](ControllerTest& rig) { rig.ports.SetCheckResult(PortResult::Failed(PortFailure::kScanFailed, EIO)); },
                 RunOutcome::kNoUnit,
                 {"pos:0", kBoxInfo + "VLX880GWが見つかりませんでした。\nVLX880GWをUSB接続して下さい。"}},
        EarlyEnd{"MarkedPortOpensOnlyWithReservation",
                 [](ControllerTest& rig) { rig.ports.SetOpenResult(3, PortResult::Ok(1)); },
                 RunOutcome::kNoUnit,
                 {"pos:0", kBoxInfo + "VLX880GWが見つかりませんでした。\nVLX880GWをUSB接続して下さい。"},
                 1},
        EarlyEnd{"TwoUnits",
                 [](ControllerTest& rig) { rig.ports.SetMarkedPorts({2, 9}); },
                 RunOutcome::kSeveralUnits,
                 {"pos:0", kBoxInfo + "複数のVLX880GWが見つかりました。\nVLX880GWを１台だけUSB接続して下さい。"}},
        EarlyEnd{"IdentificationOpenFails",
                 [](ControllerTest& rig) { rig.ports.FailOpen(2, PortResult::Failed(PortFailure::kOther, EIO)); },
                 RunOutcome::kOpenFailed,
                 {"pos:0", kBoxWarn + "USBオープンエラー"}},
        // Units there but none to be opened (no permission, held elsewhere): the open error,
        // not "connect a unit".
        EarlyEnd{"FoundButNoneOpenable",
                 [](ControllerTest& rig) {
                   // Both marked units refuse every open from the first on, each for lack of
                   // permission.
                   rig.ports.SetMarkedPorts({2, 9});
                   rig.ports.FailOpensFrom(1, PortResult::Failed(PortFailure::kNoPermission, EACCES));
                 },
                 RunOutcome::kOpenFailed,
                 {"pos:0", kBoxWarn + "USBオープンエラー"}},
        EarlyEnd{"FoundButGoneBeforeItsOpen",
                 [](ControllerTest& rig) { rig.ports.FailOpen(1, PortResult::Failed(PortFailure::kNotFound, ENOENT)); },
                 RunOutcome::kNoUnit,
                 {"pos:0", kBoxInfo + "VLX880GWが見つかりませんでした。\nVLX880GWをUSB接続して下さい。"}},
        EarlyEnd{"SerialAnswerWithoutData",
                 [](ControllerTest& rig) { rig.AddFault("serial:undersize=0"); },
                 RunOutcome::kNoSerialNumber,
                 {"pos:0", kBoxInfo + "シリアル番号の取得に失敗しました。"}},
        EarlyEnd{"SerialRequestUnanswered",
                 [](ControllerTest& rig) { rig.AddFault("serial:times=1:no-answer"); },
                 RunOutcome::kNoSerialNumber,
                 {"pos:0", kBoxInfo + "シリアル番号の取得に失敗しました。"}},
        EarlyEnd{"UnitOfAnotherRegion",
                 [](ControllerTest& rig) {
                   // Top nibble 3 with descriptor region EU; removing the firmware file shows that
                   // the region is judged before the image is read.
                   rig.unit.base_unit().SetSerialNumber(0x30000001);  // "US"
                   rig.files.Remove(kFirmwareFileName);  // not looked at: the image is never loaded
                 },
                 RunOutcome::kWrongRegion,
                 {"pos:0",
                  kBoxInfo + "別の地域向けのVLX880GWが接続されています。正しいアップデータを使ってアップデートしてください。"}},
        EarlyEnd{"ImageMissing",
                 [](ControllerTest& rig) { rig.files.Remove(kFirmwareFileName); },
                 RunOutcome::kImageNotLoaded,
                 {"pos:0", "status:", kBoxWarn + "ファームウェアが読み込めません。"}},
        EarlyEnd{"ImageShorterThan32Blocks",
                 [](ControllerTest& rig) { rig.files.Put(kFirmwareFileName, TestImage(kMinimumImageSize - 1)); },
                 RunOutcome::kImageNotLoaded,
                 {"pos:0", "status:", kBoxWarn + "ファームウェアが読み込めません。"}}),
    [](const ::testing::TestParamInfo<EarlyEnd>& param_info) { return std::string(param_info.param.name); });

// With two units, the scan test-opens and closes both before ending early.
TEST_F(ControllerTest, TwoUnitsAreBothTestOpenedAndClosedAgain) {
  ports.SetMarkedPorts({2, 9});
  controller.StartUpdate();
  EXPECT_EQ(ports.OpenedPorts(), (std::vector<std::int32_t>{2, 9}));
  EXPECT_EQ(ports.open_ports(), 0u);
}

TEST_F(ControllerTest, WrongRegionReportsTheUnitsRegionAndPort) {
  // Top nibble 15 reads as JP. Port 3 is where the library puts the unit when no test marks ports,
  // and no file is requested.
  unit.base_unit().SetSerialNumber(0xF0000000);
  controller.StartUpdate();
  EXPECT_EQ(controller.LastReport().unit_region, u"JP");
  EXPECT_EQ(controller.LastReport().unit_port.number, 3);
  EXPECT_TRUE(files.requested.empty());
}

// A range the image and its sums cannot serve is refused before the unit is even looked for.
class ControllerBlockRangeTest : public ControllerTest,
                                 public ::testing::WithParamInterface<std::pair<int, int>> {};

// Each pair is first and end block. The range is checked before CheckPort, before any open and
// before the firmware file is asked for.
TEST_P(ControllerBlockRangeTest, RefusedBeforeAnyPortIsTouched) {
  state.descriptor.first_block = GetParam().first;
  state.descriptor.end_block = GetParam().second;
  controller.StartUpdate();

  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"pos:0", kBoxWarn + "制御ファイルが異常です。"}));
  EXPECT_EQ(controller.LastReport().outcome, RunOutcome::kBadBlockRange);
  EXPECT_EQ(ports.checks(), 0u);
  EXPECT_EQ(ports.opens(), 0u);
  EXPECT_TRUE(files.requested.empty());
  ExpectNothingRunning();
}

// 0..33 asks for one block more than the 32 the test image and its sums hold.
INSTANTIATE_TEST_SUITE_P(OutsideTheSums, ControllerBlockRangeTest,
                         ::testing::Values(std::pair{-1, 32}, std::pair{0, -1}, std::pair{0, 33},
                                           std::pair{31, INT_MAX}, std::pair{-1, -1}));

// ---------------------------------------------------------------------------------------------
// Runs that reach the worker.

const std::vector<std::string> kRunningPrologue = {
    "pos:0",         "status:",          "enable:1000:0",       "enable:1:0",
    "timer-start:1234:1000", "status:アップデート中",
};
// Every run that reached the worker ends with these, whether it succeeds or fails, before its
// status text and box.
const std::vector<std::string> kFinishingSteps = {
    "timer-stop:1234", "enable:1000:1", "enable:1:1", "pos:100",
};

// Takes the first list by value and appends the second to that copy.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ControllerTest, SuccessfulRunChangesTheWindowInOrderAndReportsSuccess) {
  controller.StartUpdate();

  EXPECT_EQ(log.Entries(),
            Concat(Concat(kRunningPrologue, kFinishingSteps),
                   {"status:アップデート成功", kBoxInfo + "アップデート成功"}));
  const RunReport& report = controller.LastReport();
  EXPECT_EQ(report.outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(report.sequence_result, 7);  // End Flash Write mode: inner answer without data
  EXPECT_EQ(report.unit_port.number, 3);
  EXPECT_EQ(report.unit_region, u"EU");
  // 26 = blocks 0..3 plus 8..31 without 29 and 30. Each block written is also verified, and all 32
  // blocks are verified in the end.
  EXPECT_EQ(report.blocks_sent, 26);
  EXPECT_EQ(report.blocks_verified, 32);
  // 62 = 4 fixed steps + 26 sent + 32 verified, six short of the 68 total.
  EXPECT_EQ(report.steps, 62);
  // One serial request and 65 exchanges of the sequence at 300 ms each, plus its pauses.
  EXPECT_GE(report.duration_ms, 66 * 300 + 300 + 7 * 50);

  EXPECT_TRUE(state.finished.load());
  EXPECT_FALSE(state.image_loaded);
  EXPECT_TRUE(state.firmware_image.empty()) << "the image outlived its run";
  EXPECT_FALSE(controller.IsRunning());
  EXPECT_EQ(ports.open_ports(), 0u);
  // Port 3 is opened three times and each open is closed.
  EXPECT_EQ(ports.OpenedPorts(), (std::vector<std::int32_t>{3, 3, 3}));  // scan, identification, worker
  for (const int position : host.tick_positions) {
    EXPECT_GE(position, 0);
    // 62 / 68 × 100 is 91.2, truncated to 91, so no tick can show more.
    EXPECT_LE(position, 91);  // 62 of 68 steps at most
  }
  EXPECT_TRUE(std::is_sorted(host.tick_positions.begin(), host.tick_positions.end()));
}

TEST_F(ControllerTest, FailedRunShowsTheCodeInTheStatusLineAndAWarningBox) {
  // Block 3 is the fourth block sent, so three blocks go out before the bad sum ends the run at
  // step 4 + 3.
  AddFault("write:block=3:bad-sum");
  controller.StartUpdate();

  EXPECT_EQ(log.Entries(),
            Concat(Concat(kRunningPrologue, kFinishingSteps),
                   {"status:アップデート失敗(code=-26)", kBoxWarn + "アップデート失敗(code=-26)"}));
  const RunReport& report = controller.LastReport();
  EXPECT_EQ(report.outcome, RunOutcome::kUpdateFailed);
  EXPECT_EQ(report.sequence_result, -26);
  EXPECT_EQ(report.blocks_sent, 3);
  EXPECT_EQ(report.blocks_verified, 0);
  EXPECT_EQ(report.steps, 4 + 3);
  ASSERT_FALSE(ports.Writes().empty());
  // 0xEE at byte 1 is the closing command's byte.
  EXPECT_EQ(ports.Writes().back().at(1), 0xEE) << "the closing command follows a failure";
  EXPECT_EQ(ports.open_ports(), 0u);
  EXPECT_TRUE(state.firmware_image.empty());
}

TEST_F(ControllerTest, WorkerThatCannotOpenThePortShowsItsBoxBeforeTheReport) {
  // FailOpen counts opens from 1: the third open is the worker's, after the scan's and the
  // identification's.
  ports.FailOpen(3, PortResult::Failed(PortFailure::kOther, EIO));  // scan, identification, worker
  controller.StartUpdate();

  const std::vector<std::string> entries = log.Entries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(entries.end() - 2, entries.end()),
            (std::vector<std::string>{"status:アップデート失敗(code=-4)",
                                      kBoxWarn + "アップデート失敗(code=-4)"}));
  // The worker's own box comes after the worker was started and before the finishing steps.
  const auto box = std::find(entries.begin(), entries.end(), kBoxWarn + "USBオープンエラー");
  const auto started = std::find(entries.begin(), entries.end(), "timer-start:1234:1000");
  const auto stopped = std::find(entries.begin(), entries.end(), "timer-stop:1234");
  ASSERT_NE(box, entries.end());
  EXPECT_LT(started, box);
  EXPECT_LT(box, stopped);
  // -4 is the sequence result when the worker cannot open the port; only the serial request had
  // been written.
  EXPECT_EQ(controller.LastReport().sequence_result, -4);
  ASSERT_EQ(ports.Writes().size(), 1u) << "nothing sent by the worker";
  EXPECT_EQ(ports.Writes().front().at(1), 0xEF);
  EXPECT_EQ(ports.open_ports(), 0u);
}

TEST_F(ControllerTest, SecondRunAfterAnEarlyEndStartsAfresh) {
  // The first run ends at the scan; the second then succeeds with the library reset to answer
  // normally.
  ports.SetCheckResult(PortResult::Failed(PortFailure::kScanFailed, EIO));
  controller.StartUpdate();
  ASSERT_EQ(controller.LastReport().outcome, RunOutcome::kNoUnit);

  log.Clear();
  ports.SetCheckResult(PortResult::Ok());
  controller.StartUpdate();
  EXPECT_EQ(log.Entries(),
            Concat(Concat(kRunningPrologue, kFinishingSteps),
                   {"status:アップデート成功", kBoxInfo + "アップデート成功"}));
  EXPECT_EQ(controller.LastReport().outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(controller.LastReport().unit_port.number, 3);
}

TEST_F(ControllerTest, ARunAfterAFinishedOneIsNotMistakenForFinished) {
  controller.StartUpdate();
  ASSERT_TRUE(state.finished.load());
  // The next run ends early: the flag of the old run must not make it look finished.
  ports.SetCheckResult(PortResult::Failed(PortFailure::kScanFailed, EIO));
  controller.StartUpdate();
  EXPECT_FALSE(state.finished.load());
  EXPECT_EQ(state.update_status.load(), kUpdateRunning);
}

TEST_F(ControllerTest, BootFlagOutlivesARunAndStaysWhenTheUnitDoesNotTellIt) {
  const std::vector<std::uint8_t> upper_bank{4, 5, 6, 7};
  const std::vector<std::uint8_t> lower_bank{0, 1, 2, 3};
  std::size_t run_start = 0;
  // Notes where each run's writes start, so BlockSubs only sees that run's block writes.
  const auto run = [&] {
    run_start = ports.Writes().size();
    controller.StartUpdate();
  };
  const auto first_four = [&] {
    const std::vector<std::uint8_t> subs = BlockSubs(run_start);
    // Takes at most four sub bytes, so a run with fewer block writes does not read past its list.
    return std::vector<std::uint8_t>(subs.begin(), subs.begin() + std::min<std::ptrdiff_t>(4, std::ssize(subs)));
  };

  unit.rf_module().SetBootFlag(1);  // byte 2 is 0: the flag is read
  run();
  ASSERT_EQ(controller.LastReport().outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(state.boot_flag, 1);
  // Flag 1 sends the first blocks to subs 4..7; flag 0 sends them to 0..3.
  EXPECT_EQ(first_four(), upper_bank);

  // Byte 2 not 0: the answer (byte 3 says 0) does not set the flag, the old one stays.
  unit.rf_module().SetBootFlag(1);
  // The second run's answer has a nonzero byte 2, so its byte 3 (0) is ignored and the stored flag
  // 1 decides the banks again.
  unit.rf_module().SetBootFlagStatus(1, 0);
  run();
  EXPECT_EQ(state.boot_flag, 1);
  EXPECT_EQ(first_four(), upper_bank);

  unit.rf_module().SetBootFlagStatus(0);  // the swap of the last run left the flag at 0
  run();
  EXPECT_EQ(state.boot_flag, 0);
  EXPECT_EQ(first_four(), lower_bank);
}

// ---------------------------------------------------------------------------------------------
// Against the simulated unit: what lands in its flash, and what the operator sees when the
// unit fails at one step or another.

class ControllerOnSimulatedUnitTest : public ControllerTest {
 protected:
  // Compares one flash block of the simulated RF module with the matching kBlockSize slice of the
  // test image.
  void ExpectFlashHoldsImage(std::size_t image_block, std::size_t flash_block) {
    const std::vector<std::uint8_t> image = TestImage();
    const auto flash = unit.rf_module().Block(flash_block);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(),
                           image.begin() + static_cast<std::ptrdiff_t>(image_block * kBlockSize)))
        << "image block " << image_block << " in flash block " << flash_block;
  }
};

TEST_F(ControllerOnSimulatedUnitTest, TwoRunsFillBothBootBanksAndSwapEachTime) {
  // The unit runs from bank 1 (flag 0): the first run writes bank 0 and makes it the one
  // to boot; the second run is told so by the unit and writes bank 1.
  controller.StartUpdate();
  ASSERT_EQ(controller.LastReport().outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(state.boot_flag, 0);
  // Image blocks 0..3 land in flash 0..3, and 8..31 land in place; blocks 29 and 30 are left out,
  // as with the 26 blocks sent.
  for (std::size_t b : {0u, 1u, 2u, 3u}) ExpectFlashHoldsImage(b, b);
  for (std::size_t b = 8; b < 32; ++b) {
    if (b != 29 && b != 30) ExpectFlashHoldsImage(b, b);
  }
  EXPECT_EQ(unit.rf_module().swaps(), 1u);
  EXPECT_EQ(unit.rf_module().active_bank(), 0);

  log.Clear();
  controller.StartUpdate();
  ASSERT_EQ(controller.LastReport().outcome, RunOutcome::kSucceeded);
  EXPECT_NE(state.boot_flag, 0);
  // The second run puts image blocks 0..3 into flash blocks 4..7, the other bank.
  for (std::size_t b : {0u, 1u, 2u, 3u}) ExpectFlashHoldsImage(b, b + 4);
  EXPECT_EQ(unit.rf_module().swaps(), 2u);
  EXPECT_EQ(unit.rf_module().active_bank(), 1);
  EXPECT_EQ(log.Entries().back(), kBoxInfo + "アップデート成功");
  EXPECT_EQ(ports.open_ports(), 0u);
}

struct SimFault {
  const char* fault;
  // Also the expected sequence result when negative.
  std::int32_t code;   // 0: the run succeeds
  std::int32_t steps;  // the step counter at the end
};
void PrintTo(const SimFault& f, std::ostream* out) { *out << f.fault; }

class ControllerSimFaultTest : public ControllerOnSimulatedUnitTest,
                               public ::testing::WithParamInterface<SimFault> {};

TEST_P(ControllerSimFaultTest, OperatorSeesTheCodeAndTheUnitIsClosedProperly) {
  sim::FaultParseResult parsed = sim::ParseFault(GetParam().fault);
  ASSERT_TRUE(parsed.fault) << parsed.error;
  unit.faults().Add(*parsed.fault);
  controller.StartUpdate();

  // Negative codes lead to the failure text with the code and a warning box; 0 leads to the
  // success text and an info box.
  const std::string report = GetParam().code < 0
                                 ? "アップデート失敗(code=" + std::to_string(GetParam().code) + ")"
                                 : "アップデート成功";
  const std::string box = (GetParam().code < 0 ? kBoxWarn : kBoxInfo) + report;
  EXPECT_EQ(log.Entries(), Concat(Concat(kRunningPrologue, kFinishingSteps), {"status:" + report, box}));
  EXPECT_EQ(controller.LastReport().steps, GetParam().steps);
  if (GetParam().code < 0) {
    EXPECT_EQ(controller.LastReport().sequence_result, GetParam().code);
  }
  ASSERT_FALSE(ports.Writes().empty());
  // Even failed runs send the closing command last, and leave no port open and no image loaded.
  EXPECT_EQ(ports.Writes().back().at(1), 0xEE) << "the closing command ends every run";
  EXPECT_EQ(ports.open_ports(), 0u);
  EXPECT_TRUE(state.firmware_image.empty());
}

INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, ControllerSimFaultTest,
    // A refused UpdateMode is not judged; the unit, not in update mode, then refuses the
    // first pass-through frame.
    ::testing::Values(SimFault{"update-mode:status=0x15", -24, 1},
                      SimFault{"test-mode:no-answer", -11, 1},
                      SimFault{"flash-write:status=0x09", -22, 2},
                      SimFault{"boot-flag:status=0x0F", -23, 3},
                      SimFault{"write:block=9:bad-sum", -26, 4 + 5},
                      SimFault{"verify:block=8:status=0x15", -24, 4 + 26 + 8},
                      SimFault{"boot-swap:status=0x42", -25, 62},
                      SimFault{"flash-end:wrong-command", -21, 62},
                      SimFault{"closing:no-answer", 0, 62}));  // ignored as well

// ---------------------------------------------------------------------------------------------
// Progress.

struct TimerCase {
  // step_counter, step_total and the position expected from them.
  std::int32_t counter;
  std::int32_t total;
  int position;
};

class ControllerTimerTest : public ControllerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ControllerTimerTest, SetsTheQuotientTimesHundredTruncated) {
  state.step_counter = GetParam().counter;
  state.step_total = GetParam().total;
  // A single tick at the progress timer's id logs exactly one position.
  controller.OnTimer(kProgressTimerId);
  // The controller hands the raw value on; the window clamps it into its range.
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"pos:" + std::to_string(GetParam().position)}));
}

// The quotient is formed first: 29 / 50 × 100 comes out just under 58 and truncates to 57, where
// 29 × 100 / 50 in integers would give 58. A total of 0 or below gives 0, and 80 of 68 gives 117
// unclamped.
INSTANTIATE_TEST_SUITE_P(Formula, ControllerTimerTest,
                         ::testing::Values(TimerCase{29, 50, 57},   // 57.99999999999999
                                           TimerCase{34, 68, 50}, TimerCase{62, 68, 91},
                                           TimerCase{68, 68, 100}, TimerCase{0, 68, 0},
                                           TimerCase{5, 0, 0}, TimerCase{5, -4, 0},
                                           TimerCase{80, 68, 117}));

TEST_F(ControllerTest, OtherTimersAreLeftToTheWindow) {
  state.step_counter = 10;
  // Neither id 1 nor the next id after the progress timer's sets a position.
  controller.OnTimer(1);
  controller.OnTimer(kProgressTimerId + 1);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(ProgressPositionTest, StaysDefinedForAnyCounter) {
  // The result stays at the int limits rather than wrapping.
  EXPECT_EQ(ProgressPosition(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(ProgressPosition(INT_MIN, 1), INT_MIN);
  // -1 / 68 × 100 is -1.47, truncated toward zero to -1.
  EXPECT_EQ(ProgressPosition(-1, 68), -1);  // truncated toward zero
}

TEST(StepTotalTest, CountsFourFixedStepsAndTwoPerBlock) {
  struct Case {
    std::int32_t first, end, total;
  };
  // The total is 4 + 2 × (end − first): 0..32 gives 68, 8..10 gives 8, and 10..7 gives −2, since
  // nothing stops a negative total.
  for (const Case c : {Case{0, 32, 68}, Case{8, 10, 8}, Case{5, 5, 4}, Case{10, 8, 0},
                       Case{10, 7, -2}, Case{-1, 32, 70}, Case{-1, INT_MAX, 4}}) {
    UpdateDescriptor d;
    d.first_block = c.first;
    d.end_block = c.end;
    EXPECT_EQ(StepTotal(d), c.total) << c.first << ".." << c.end;
  }
}

}  // namespace
}  // namespace vlx
