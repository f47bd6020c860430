// Several units updated at once against a rack of simulated units: each unit's flash must end
// up holding the image in the bank its own boot flag named, and a unit that fails, refuses,
// vanishes, is of the wrong region or is held by another program must end alone while the
// others finish. Runs under ThreadSanitizer with the other in-process tests.
#include "update/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/rack_rig.h"
#include "update/program_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::RackRig;

// One unit's messages, called from that unit's worker only.
class UnitMessages final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t id) const override { return u"string " + Digits(id); }
  std::int32_t MessageBox(std::u16string_view text, std::uint32_t) override {
    boxes.emplace_back(text);
    return IDOK;
  }
  std::vector<std::u16string> boxes;

 private:
  static std::u16string Digits(std::uint32_t id) {
    std::u16string out;
    for (char c : std::to_string(id)) out.push_back(static_cast<char16_t>(c));
    return out;
  }
};

class BatchRunTest : public ::testing::Test, protected RackRig {
 protected:
  explicit BatchRunTest(std::size_t units = 4) : RackRig(units) {}

  void ExpectImageInBank(std::size_t unit, int bank) {
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(FlashHolds(unit, static_cast<std::size_t>(bank) * 4 + i, i)) << "image block " << i;
    }
    for (std::size_t i = 8; i < 32; ++i) {
      if (i == 29 || i == 30) continue;
      EXPECT_TRUE(FlashHolds(unit, i, i)) << "block " << i;
    }
    EXPECT_EQ(rack.unit(unit).rf_module().active_bank(), bank);
    EXPECT_EQ(rack.unit(unit).rf_module().swaps(), 1u);
  }

  // Finds the rack's units by the search, loads the image once, and runs them all to the end
  // the way the command-line updater does: polling, never blocking on one unit.
  void RunAll(std::span<const std::string> named = {}) {
    UnitMessages loading;
    ASSERT_TRUE(LoadImage(loading));
    BatchCandidates found = FindBatchUnits(rack.ports, named);
    for (std::size_t i = 0; i < found.units.size(); ++i) messages.push_back(std::make_unique<UnitMessages>());
    run = std::make_unique<BatchRun>(rack.ports, clock, files, descriptor, batch_image, std::move(found.units),
                                     [this](std::size_t i) -> OperatorMessages& { return *messages.at(i); });
    run->Start();
    while (!run->AllFinished()) {
      for (std::size_t i = 0; i < run->size(); ++i) (void)run->Progress(i);
      std::this_thread::yield();
    }
    run->Join();
  }

  RunOutcome OutcomeOf(std::size_t unit) const { return run->Report(unit).run.outcome; }

  std::vector<std::unique_ptr<UnitMessages>> messages;
  std::unique_ptr<BatchRun> run;
};

TEST_F(BatchRunTest, FourUnitsAtOnceEachHoldTheImageInTheBankItsBootFlagNamed) {
  // Two units write bank 0 next, two bank 1: each run must follow its own unit's flag.
  rack.unit(1).rf_module().SetBootFlag(1);
  rack.unit(3).rf_module().SetBootFlag(1);
  RunAll();

  ASSERT_EQ(run->size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    const UnitReport& report = run->Report(i);
    EXPECT_EQ(report.run.outcome, RunOutcome::kSucceeded);
    EXPECT_EQ(report.run.unit_port.device, test::UnitRack::DeviceOf(i));
    ASSERT_TRUE(report.serial_number);
    EXPECT_EQ(*report.serial_number, sim::kDefaultSerialNumber + i);
    EXPECT_EQ(report.run.blocks_sent, 26);  // 32 less blocks 4-7, 29 and 30
    EXPECT_EQ(report.run.blocks_verified, 32);
    EXPECT_EQ(run->Progress(i).phase, UnitPhase::kDone);
    ExpectImageInBank(i, i % 2 == 1 ? 1 : 0);
    EXPECT_EQ(rack.unit_ports(i).open_ports(), 0u) << "a port was left open";
    EXPECT_TRUE(messages[i]->boxes.empty());
  }
  // The image was read once for the whole batch.
  EXPECT_EQ(std::count(files.requested.begin(), files.requested.end(), ProgramFilePath(kFolder, kFirmwareFileName)),
            1);
}

// One unit's failure mid-run, whatever its kind, ends that unit alone.
struct MidRunFault {
  const char* name;
  const char* fault;
  std::int32_t code;  // the failing unit's sequence result
};

class BatchRunFaultTest : public BatchRunTest, public ::testing::WithParamInterface<MidRunFault> {};

TEST_P(BatchRunFaultTest, DoesNotDisturbTheOtherUnits) {
  ASSERT_TRUE(rack.AddFault(2, GetParam().fault));
  RunAll();

  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    if (i == 2) {
      EXPECT_EQ(OutcomeOf(i), RunOutcome::kUpdateFailed);
      EXPECT_EQ(run->Report(i).run.sequence_result, GetParam().code);
      EXPECT_EQ(rack.unit(i).rf_module().swaps(), 0u) << "a failed unit swapped its bank";
    } else {
      EXPECT_EQ(OutcomeOf(i), RunOutcome::kSucceeded);
      ExpectImageInBank(i, 0);
    }
    EXPECT_EQ(rack.unit_ports(i).open_ports(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BatchRunFaultTest,
    ::testing::Values(MidRunFault{"NoAnswer", "write:block=12:no-answer", -11},
                      MidRunFault{"Refusal", "verify:block=9:status=0x15", -24},
                      MidRunFault{"Vanished", "write:block=12:vanish", -26}),
    [](const ::testing::TestParamInfo<MidRunFault>& case_info) { return std::string(case_info.param.name); });

TEST_F(BatchRunTest, SkipsAUnitOfAnotherRegionWithItsSerialNumberAndLetsTheOthersGoOn) {
  rack.unit(1).base_unit().SetRegionCode(3);  // US
  RunAll();

  EXPECT_EQ(OutcomeOf(1), RunOutcome::kWrongRegion);
  EXPECT_EQ(run->Report(1).run.unit_region, u"US");
  ASSERT_TRUE(run->Report(1).serial_number);
  EXPECT_EQ(*run->Report(1).serial_number >> 28, 3u);
  EXPECT_EQ(rack.unit(1).rf_module().swaps(), 0u);
  EXPECT_TRUE(rack.unit_ports(1).Writes().size() == 1u) << "only the serial number request may reach it";
  for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(OutcomeOf(i), RunOutcome::kSucceeded) << "unit " << i;
}

class BatchRunBusyTest : public BatchRunTest {
 protected:
  BatchRunBusyTest() : BatchRunTest(3) {}
};

TEST_F(BatchRunBusyTest, UpdatesTwoUnitsAndReportsTheBusyThirdWithItsReason) {
  // Another program holds the third unit's port.
  rack.unit_ports(2).SetOpenResult(test::UnitRack::PortOf(2), PortResult::Failed(PortFailure::kBusy, EBUSY));
  RunAll();

  EXPECT_EQ(OutcomeOf(0), RunOutcome::kSucceeded);
  EXPECT_EQ(OutcomeOf(1), RunOutcome::kSucceeded);
  EXPECT_EQ(OutcomeOf(2), RunOutcome::kOpenFailed);
  const std::optional<PortFault>& fault = run->Report(2).run.port_fault;
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->result.failure(), PortFailure::kBusy);
  EXPECT_EQ(fault->device, test::UnitRack::DeviceOf(2));
  EXPECT_TRUE(rack.unit_ports(2).Writes().empty()) << "a busy port was written to";
}

TEST_F(BatchRunTest, NamedDevicesAreTheOnlyUnitsTried) {
  const std::vector<std::string> named{test::UnitRack::DeviceOf(3), test::UnitRack::DeviceOf(0)};
  RunAll(named);

  ASSERT_EQ(run->size(), 2u);
  EXPECT_EQ(run->port(0).device, test::UnitRack::DeviceOf(3));
  EXPECT_EQ(run->port(1).device, test::UnitRack::DeviceOf(0));
  EXPECT_EQ(OutcomeOf(0), RunOutcome::kSucceeded);
  EXPECT_EQ(OutcomeOf(1), RunOutcome::kSucceeded);
  EXPECT_EQ(rack.unit(1).rf_module().swaps(), 0u);
  EXPECT_EQ(rack.unit(2).rf_module().swaps(), 0u);
}

}  // namespace
}  // namespace vlx
