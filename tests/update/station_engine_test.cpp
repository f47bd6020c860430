// The production station's engine against a rack of simulated units with the fake clock: the
// test plays the part of the system's monitor, plugging and unplugging units through the
// arrival events, and checks what each unit ends up holding, what the window would show and
// what is recorded. Runs under ThreadSanitizer with the other in-process tests.
#include "update/station_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/rack_rig.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// Every id loads the same text, and any message box fails the test, because the station is
// expected never to show one.
class NumberedStrings final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t) const override { return u"text"; }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override {
    ADD_FAILURE() << "the station showed a message box";
    return IDOK;
  }
};

// Collects each ended run under a mutex, so the test's reads cannot race with RunEnded while runs
// are still ending.
class RecordingSink final : public StationRunSink {
 public:
  void RunEnded(const StationRun& run) override {
    std::lock_guard lock(mutex_);
    runs_.push_back(run);
  }
  // Returns a copy taken under the lock, so the caller never reads the vector while another run is
  // being appended.
  std::vector<StationRun> Runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  // Counts one device's runs, which lets tests check that each run is reported exactly once.
  std::size_t CountFor(const std::string& device) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(runs_.begin(), runs_.end(), [&](const StationRun& run) { return run.device == device; }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<StationRun> runs_;
};

class StationEngineTest : public ::testing::Test, protected test::RackRig {
 protected:
  // The image is loaded before the engine is created, and EXPECT_TRUE lets construction finish
  // even when loading fails; four units are used by default.
  explicit StationEngineTest(std::size_t units = 4) : RackRig(units) {
    NumberedStrings loading;
    EXPECT_TRUE(LoadImage(loading));
    engine = std::make_unique<StationEngine>(rack.ports, clock, files, strings, descriptor, batch_image, sink);
  }

  static std::string Device(std::size_t unit) { return test::UnitRack::DeviceOf(unit); }
  static std::string UsbSerial(std::size_t unit) { return "USB" + std::to_string(unit); }
  // Plays the monitor's arrival event, giving unit n the USB serial "USB" followed by n.
  void Plug(std::size_t unit) { engine->Appeared(Device(unit), UsbSerial(unit)); }
  void PlugAll() {
    for (std::size_t i = 0; i < rack.size(); ++i) Plug(i);
  }

  // Searches a fresh snapshot by device path; when no row exists the test fails and gets a default
  // view.
  StationUnitView Row(std::size_t unit) {
    const StationSnapshot snapshot = engine->Snapshot();
    for (const StationUnitView& view : snapshot.units) {
      if (view.device == Device(unit)) return view;
    }
    ADD_FAILURE() << "no row for " << Device(unit);
    return {};
  }

  // `swaps` is the number of RF module swaps expected so far: 1 after one successful run, and 2
  // after a re-run.
  void ExpectUpdated(std::size_t unit, std::uint32_t swaps = 1) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const StationUnitView row = Row(unit);
    EXPECT_EQ(row.state, StationUnitState::kSucceeded);
    EXPECT_EQ(row.progress, 100);
    ASSERT_TRUE(row.serial_number);
    EXPECT_EQ(*row.serial_number, sim::kDefaultSerialNumber + unit);
    EXPECT_EQ(row.region, u"EU");
    EXPECT_EQ(rack.unit(unit).rf_module().swaps(), swaps);
    // Checks that every port the engine opened on this unit was closed again.
    EXPECT_EQ(rack.unit_ports(unit).open_ports(), 0u) << "a port was left open";
  }

  NumberedStrings strings;
  RecordingSink sink;
  std::unique_ptr<StationEngine> engine;
};

TEST_F(StationEngineTest, AutomaticModeUpdatesEachUnitAsItAppearsAndReportsEachRunOnce) {
  engine->SetAutomatic(true);
  PlugAll();
  engine->WaitIdle();

  // After WaitIdle the snapshot must show no work in progress.
  const StationSnapshot snapshot = engine->Snapshot();
  ASSERT_EQ(snapshot.units.size(), 4u);
  EXPECT_FALSE(snapshot.busy);
  for (std::size_t i = 0; i < 4; ++i) {
    ExpectUpdated(i);
    EXPECT_EQ(Row(i).usb_serial, UsbSerial(i));
    // Blocks 8 to 31, except 29 and 30, must each hold content tagged with their own block number.
    for (std::size_t b = 8; b < 32; ++b) {
      if (b == 29 || b == 30) continue;
      EXPECT_TRUE(FlashHolds(i, b, b)) << "unit " << i << " block " << b;
    }
  }
  // One run per unit is expected, in no fixed order, so each unit's run is found by its device.
  const std::vector<StationRun> runs = sink.Runs();
  ASSERT_EQ(runs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const StationRun& r) { return r.device == Device(i); });
    ASSERT_NE(run, runs.end()) << "unit " << i;
    EXPECT_EQ(run->usb_serial, UsbSerial(i));
    EXPECT_EQ(run->report.run.outcome, RunOutcome::kSucceeded);
    EXPECT_EQ(run->report.run.unit_port.device, Device(i));
    EXPECT_EQ(run->report.run.unit_serial_number, sim::kDefaultSerialNumber + i);
  }
}

TEST_F(StationEngineTest, WithoutAutomaticStartUnitsWaitUntouchedForStartAll) {
  PlugAll();
  StationSnapshot snapshot = engine->Snapshot();
  ASSERT_EQ(snapshot.units.size(), 4u);
  // Without automatic mode, units only appear as waiting, and no byte is written to any of their
  // ports.
  for (const StationUnitView& row : snapshot.units) EXPECT_EQ(row.state, StationUnitState::kWaiting);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(rack.unit_ports(i).Writes().empty()) << "unit " << i;

  engine->StartAll();
  engine->WaitIdle();
  for (std::size_t i = 0; i < 4; ++i) ExpectUpdated(i);

  // A second "Start all" leaves units that ran alone.
  engine->StartAll();
  engine->WaitIdle();
  // The second StartAll adds no swap and no run, since every unit had already succeeded.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rack.unit(i).rf_module().swaps(), 1u);
  EXPECT_EQ(sink.Runs().size(), 4u);
}

TEST_F(StationEngineTest, TurningAutomaticStartOnStartsTheUnitsAlreadyWaiting) {
  Plug(0);
  Plug(1);
  // Units that appeared before automatic mode was switched on are started when it is turned on.
  engine->SetAutomatic(true);
  engine->WaitIdle();
  ExpectUpdated(0);
  ExpectUpdated(1);
}

// A fault on one unit ends that unit alone with what the window needs to say about it.
struct UnitFault {
  // Also names the test case.
  const char* name;
  const char* fault;             // on unit 1; empty: another region
  StationUnitState state;
  std::optional<std::int32_t> code;
  std::uint32_t message_id;      // when there is no code
  std::uint32_t meaning;         // the code's explanation
};

class StationEngineFaultTest : public StationEngineTest, public ::testing::WithParamInterface<UnitFault> {};

TEST_P(StationEngineFaultTest, EndsThatUnitAloneAndSaysWhy) {
  const UnitFault& fault = GetParam();
  // An empty fault string selects the other-region case instead of an injected fault.
  if (*fault.fault == '\0') {
    rack.unit(1).base_unit().SetRegionCode(3);  // US
  } else {
    ASSERT_TRUE(rack.AddFault(1, fault.fault));
  }
  engine->SetAutomatic(true);
  PlugAll();
  engine->WaitIdle();

  const StationUnitView row = Row(1);
  EXPECT_EQ(row.state, fault.state);
  EXPECT_EQ(row.code, fault.code);
  EXPECT_EQ(row.message_id, fault.message_id);
  EXPECT_EQ(row.explanation.meaning, fault.meaning);
  // The faulted unit gets no swap, and the other three must still update normally.
  EXPECT_EQ(rack.unit(1).rf_module().swaps(), 0u);
  EXPECT_EQ(sink.CountFor(Device(1)), 1u) << "every run is reported, a failed one too";
  for (std::size_t i : {0u, 2u, 3u}) ExpectUpdated(i);
}

// Three cases: a refused verify fails with code -24 and kStrCodeStatusNak as its meaning; a silent
// unit fails without a code and shows kStrNoSerialNumber; an other-region unit is skipped and
// shows kStrWrongRegion. The last argument names each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    Faults, StationEngineFaultTest,
    ::testing::Values(UnitFault{"RefusedVerify", "verify:block=9:status=0x15", StationUnitState::kFailed, -24, 0,
                                kStrCodeStatusNak},
                      UnitFault{"SilentUnit", "no-answer", StationUnitState::kFailed, std::nullopt,
                                kStrNoSerialNumber, 0},
                      UnitFault{"OtherRegion", "", StationUnitState::kSkipped, std::nullopt, kStrWrongRegion, 0}),
    [](const ::testing::TestParamInfo<UnitFault>& case_info) { return std::string(case_info.param.name); });

TEST_F(StationEngineTest, AUnitOfAnotherRegionGetsNothingButTheSerialNumberRequest) {
  rack.unit(2).base_unit().SetRegionCode(3);
  engine->SetAutomatic(true);
  Plug(2);
  engine->WaitIdle();
  EXPECT_EQ(Row(2).state, StationUnitState::kSkipped);
  EXPECT_EQ(Row(2).region, u"US");
  // The serial number request is the only write made to this unit's port.
  EXPECT_EQ(rack.unit_ports(2).Writes().size(), 1u);
}

TEST_F(StationEngineTest, AUnitUnpluggedMidRunEndsFailedWithItsCodeAndKeepsItsRow) {
  // The unit disappears while block 12 is being written, so its run ends failed before Gone is
  // called for it.
  ASSERT_TRUE(rack.AddFault(0, "write:block=12:vanish"));
  engine->SetAutomatic(true);
  Plug(0);
  engine->WaitIdle();
  engine->Gone(Device(0));

  const StationUnitView row = Row(0);
  // Once unplugged, the row stays but is marked as not present, and it keeps the failed state and
  // code -26.
  EXPECT_FALSE(row.present);
  EXPECT_EQ(row.state, StationUnitState::kFailed);
  EXPECT_EQ(row.code, -26);
  EXPECT_EQ(row.explanation.meaning, ExplainCode(-26).meaning);
  EXPECT_EQ(rack.unit(0).rf_module().swaps(), 0u);
}

// A unit that never ran loses its row when unplugged, and Gone for a device never seen changes
// nothing.
TEST_F(StationEngineTest, AUnitThatNeverRanLeavesNoRowWhenUnplugged) {
  Plug(0);
  Plug(1);
  engine->Gone(Device(0));
  engine->Gone("/dev/never-seen");
  const StationSnapshot snapshot = engine->Snapshot();
  ASSERT_EQ(snapshot.units.size(), 1u);
  EXPECT_EQ(snapshot.units[0].device, Device(1));
}

TEST_F(StationEngineTest, AUnitThatSucceededIsNotUpdatedAgainUntilTheOperatorAsks) {
  engine->SetAutomatic(true);
  Plug(0);
  engine->WaitIdle();
  ExpectUpdated(0);

  // Still plugged in: neither "Start all" nor "Re-run failed" touches it.
  engine->StartAll();
  engine->RerunFailed();
  engine->WaitIdle();
  EXPECT_EQ(rack.unit(0).rf_module().swaps(), 1u);

  // Unplugged and back later: identified, known by its serial number, left alone.
  engine->Gone(Device(0));
  Plug(0);
  engine->WaitIdle();
  // A reappearing unit is identified by its serial number, found among those that already
  // succeeded, and marked already done without a run.
  EXPECT_EQ(Row(0).state, StationUnitState::kAlreadyDone);
  ASSERT_TRUE(Row(0).serial_number);
  EXPECT_EQ(*Row(0).serial_number, sim::kDefaultSerialNumber);
  EXPECT_EQ(rack.unit(0).rf_module().swaps(), 1u);
  EXPECT_EQ(sink.CountFor(Device(0)), 1u) << "a unit left alone is no run";

  // The operator's re-run updates it once more.
  engine->Rerun(Device(0));
  engine->WaitIdle();
  ExpectUpdated(0, 2);
  EXPECT_EQ(sink.CountFor(Device(0)), 2u);
}

TEST_F(StationEngineTest, ASucceededUnitIsKnownOnAnotherPortToo) {
  engine->SetAutomatic(true);
  Plug(0);
  engine->WaitIdle();
  // The same unit (same serial number) now answers on the second port.
  rack.unit(1).base_unit().SetSerialNumber(sim::kDefaultSerialNumber);
  Plug(1);
  engine->WaitIdle();
  EXPECT_EQ(Row(1).state, StationUnitState::kAlreadyDone);
  EXPECT_EQ(rack.unit(1).rf_module().swaps(), 0u);
}

TEST_F(StationEngineTest, RerunFailedStartsOnlyTheUnitsThatFailed) {
  // times=1 makes the verify refusal happen only once, so the re-run can succeed.
  ASSERT_TRUE(rack.AddFault(1, "verify:block=9:status=0x15:times=1"));
  rack.unit(2).base_unit().SetRegionCode(3);
  engine->SetAutomatic(true);
  PlugAll();
  engine->WaitIdle();
  ASSERT_EQ(Row(1).state, StationUnitState::kFailed);

  engine->RerunFailed();
  engine->WaitIdle();
  ExpectUpdated(1);
  EXPECT_EQ(Row(1).runs, 2u);
  EXPECT_EQ(Row(2).state, StationUnitState::kSkipped);
  EXPECT_EQ(Row(2).runs, 1u) << "a skipped unit is no failure";
  EXPECT_EQ(Row(0).runs, 1u);
  // Four first runs plus one re-run of unit 1 make five reported runs.
  EXPECT_EQ(sink.Runs().size(), 5u);
}

TEST_F(StationEngineTest, AnUnpluggedFailedUnitIsNotRerun) {
  ASSERT_TRUE(rack.AddFault(0, "no-answer"));
  engine->SetAutomatic(true);
  Plug(0);
  engine->WaitIdle();
  engine->Gone(Device(0));
  // Neither RerunFailed nor Rerun starts a unit that is no longer present, so its run count stays
  // at 1.
  engine->RerunFailed();
  engine->Rerun(Device(0));
  engine->WaitIdle();
  EXPECT_EQ(Row(0).runs, 1u);
}

class SixteenUnitsTest : public StationEngineTest {
 protected:
  // The same fixture with sixteen units, all updated concurrently.
  SixteenUnitsTest() : StationEngineTest(16) {}
};

TEST_F(SixteenUnitsTest, AllUpdateAtOnce) {
  engine->SetAutomatic(true);
  PlugAll();
  engine->WaitIdle();
  for (std::size_t i = 0; i < 16; ++i) ExpectUpdated(i);
  EXPECT_EQ(sink.Runs().size(), 16u);
}

// The estimate is the time per step so far times the steps left, rounded up. For 10 of 68 steps
// after 1000 ms, that is 100 ms times 58, or 5800. For 3 of 10 after 1000 ms, it is 7000 / 3, or
// 2333.3, rounded up to 2334. With no step done there is no rate and so no estimate, and with done
// at or past the total, 0 ms are left.
TEST(EstimateMsLeftTest, FollowsTheStepRateSoFar) {
  struct Case {
    std::int32_t done, total;
    std::int64_t elapsed;
    std::optional<std::int64_t> left;
  };
  for (const Case& c : {Case{0, 68, 500, std::nullopt}, Case{10, 68, 1000, 5800}, Case{34, 68, 17000, 17000},
                        Case{3, 10, 1000, 2334}, Case{68, 68, 30000, 0}, Case{70, 68, 30000, 0}}) {
    EXPECT_EQ(EstimateMsLeft(c.done, c.total, c.elapsed), c.left) << c.done << "/" << c.total;
  }
}

}  // namespace
}  // namespace vlx
