// The station's core without a window: the record's image hash is the whole file's, whatever
// its length; the rows keep the order of the units and redraw only what changed, numbers at
// most twice a second; the counts and the lines beside the rows say what the history met.
#include "station/station_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "platform/posix/sha256.h"
#include "station/station_texts.h"
#include "tests/common/temp_folder.h"
#include "tests/station/station_rig.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::NumberedText;

class StationCoreTest : public ::testing::Test, protected test::StationRig {
 protected:
  StationCoreTest() : StationRig(2) {}
};

TEST_F(StationCoreTest, EveryRecordCarriesTheWholeImageFilesHashWhateverItsLength) {
  for (const std::size_t size : {kMinimumImageSize, kMinimumImageSize + 8 * 1024 + 5}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
    files.Put(kFirmwareFileName, bytes);
    const std::string whole = Sha256Text(bytes, &posix::Sha256);

    test::TempFolder folder;
    HistorySetup history(HistorySetupOptions{folder.Join("history.sqlite3"), {}, {}, {}, {}}, *texts, clock);
    {
      const std::unique_ptr<StationCore> core = Open({}, true, &posix::Sha256, &history);
      ASSERT_NE(core, nullptr);
      EXPECT_EQ(core->image_sha256(), whole);
      core->engine().Appeared(test::UnitRack::DeviceOf(0), "USB0");
      core->WaitIdle();
    }
    HistoryStore store(folder.Join("history.sqlite3"), *texts);
    std::string problem;
    const std::vector<HistoryRecord> records = store.List({}, problem);
    ASSERT_EQ(records.size(), 1u) << problem;
    EXPECT_EQ(records[0].image_sha256, whole);
    EXPECT_EQ(records[0].outcome, "succeeded");
  }
}

TEST_F(StationCoreTest, AProblemOfTheHistorysSetUpStaysUnderTheRowsFromTheStart) {
  test::TempFolder folder;
  std::ofstream(folder.path() / "history.conf") << "url=postgresql://station:secret@factory-db/line3\n";
  HistorySetup history(
      HistorySetupOptions{folder.Join("history.sqlite3"), {}, {}, {folder.Join("history.conf")}, {}}, *texts, clock);
  const std::unique_ptr<StationCore> core = Open({}, false, nullptr, &history);
  ASSERT_NE(core, nullptr);
  const StationNews news = core->Poll();
  ASSERT_TRUE(news.notice.has_value());
  EXPECT_NE(news.notice->find(u"history.conf"), std::u16string::npos);
  EXPECT_FALSE(news.factory_line.has_value()) << "no factory database is in use";
  EXPECT_FALSE(core->Poll().notice.has_value()) << "said once";
}

TEST_F(StationCoreTest, ARunIsNeverCutShortIsSaidOnlyWhileOneIsUnderWay) {
  const std::unique_ptr<StationCore> core = Open({}, true);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->StopNotice(), u"") << "nothing runs";
  core->engine().Appeared(test::UnitRack::DeviceOf(0), "");
  core->WaitIdle();
  EXPECT_EQ(core->StopNotice(), u"") << "every run has ended";
}

TEST_F(StationCoreTest, TheNamedDevicesAreTheUnitsInTheOrderNamed) {
  const std::unique_ptr<StationCore> core = Open({test::UnitRack::DeviceOf(1), test::UnitRack::DeviceOf(0)}, true);
  ASSERT_NE(core, nullptr);
  core->WaitIdle();
  core->NextFrame();
  ASSERT_EQ(core->rows().rows().size(), 2u);
  EXPECT_EQ(core->rows().DeviceAt(0), test::UnitRack::DeviceOf(1));
  EXPECT_EQ(core->rows().DeviceAt(1), test::UnitRack::DeviceOf(0));
  EXPECT_EQ(core->rows().counts(), (StationCounts{2, 0, 0}));
}

TEST(UnitOrder, DevicesComeInNaturalOrderAfterTheNamedOnes) {
  struct Case {
    std::vector<std::string> named;
    std::vector<std::string> devices;
    std::vector<std::string> ordered;
  };
  const Case cases[] = {
      {{}, {"/dev/ttyACM10", "/dev/ttyACM2", "/dev/ttyACM1"}, {"/dev/ttyACM1", "/dev/ttyACM2", "/dev/ttyACM10"}},
      {{}, {"/dev/ttyUSB0", "/dev/ttyACM3", "/dev/ttyACM03"}, {"/dev/ttyACM3", "/dev/ttyACM03", "/dev/ttyUSB0"}},
      {{}, {"/dev/pts/12", "/dev/pts/9"}, {"/dev/pts/9", "/dev/pts/12"}},
      {{"/dev/ttyACM10", "/dev/ttyACM2"},
       {"/dev/ttyACM1", "/dev/ttyACM2", "/dev/ttyACM10"},
       {"/dev/ttyACM10", "/dev/ttyACM2", "/dev/ttyACM1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> devices = c.devices;
    std::sort(devices.begin(), devices.end(), UnitOrder(c.named));
    EXPECT_EQ(devices, c.ordered);
  }
}

StationUnitView Unit(const std::string& device, StationUnitState state, std::int32_t steps = 0) {
  StationUnitView unit;
  unit.device = device;
  unit.state = state;
  unit.steps = steps;
  unit.step_total = 68;
  unit.progress = steps * 100 / 68;
  return unit;
}

TEST(StationRows, AUnitsChangeRedrawsItsRowAloneAndNumbersAtMostEveryHalfSecond) {
  test::NumberedStrings strings;
  StationRows rows(strings, UnitOrder());
  StationSnapshot snapshot;
  for (int i = 0; i < 4; ++i) snapshot.units.push_back(Unit("/dev/ttyACM" + std::to_string(i), StationUnitState::kUpdating, 4));

  StationFrame frame = rows.Next(snapshot, 0);
  EXPECT_TRUE(frame.layout);
  frame = rows.Next(snapshot, 200);
  EXPECT_FALSE(frame.layout);
  EXPECT_TRUE(frame.changed.empty()) << "nothing changed, nothing is drawn";

  snapshot.units[2].steps = 5;  // numbers only
  snapshot.units[2].progress = 7;
  EXPECT_TRUE(rows.Next(snapshot, 400).changed.empty()) << "too soon after the row's last drawing";
  frame = rows.Next(snapshot, 600);
  EXPECT_EQ(frame.changed, std::vector<std::size_t>{2});
  EXPECT_EQ(rows.rows()[2].progress, 7);
  EXPECT_EQ(rows.rows()[2].cells[kStationStep], NumberedText(kStrStationUpdating) + u" 5/68");

  snapshot.units[1].state = StationUnitState::kFailed;  // a state: at once
  snapshot.units[1].code = -24;
  frame = rows.Next(snapshot, 650);
  EXPECT_EQ(frame.changed, std::vector<std::size_t>{1});
  EXPECT_TRUE(frame.counts_changed);
  EXPECT_EQ(rows.counts(), (StationCounts{0, 1, 0}));

  snapshot.units.push_back(Unit("/dev/ttyACM10", StationUnitState::kWaiting));
  frame = rows.Next(snapshot, 700);
  EXPECT_TRUE(frame.layout) << "a new row";
  EXPECT_EQ(rows.DeviceAt(4), "/dev/ttyACM10");
}

// Texts with the factory line's placeholders, to see what fills them.
class FactoryLineStrings final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t id) const override {
    return id == kStrStationFactoryWaiting ? u"%1 wait since %2." : NumberedText(id);
  }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return 0; }
};

TEST(StationTexts, TheFactoryLineSaysHowManyWaitSinceWhenAndWhyAndGoesWhenNoneDo) {
  FactoryLineStrings strings;
  EXPECT_EQ(StationFactoryText(FactoryBacklog{0, "", "The server is down."}, strings), u"");
  EXPECT_EQ(StationFactoryText(FactoryBacklog{3, "2026-12-17T19:58:01.123Z", "The server is down."}, strings),
            u"3 wait since 2026-12-17 19:58:01 UTC. The server is down.");
  EXPECT_EQ(StationFactoryText(FactoryBacklog{1, "2026-12-17T19:58:01.123Z", ""}, strings),
            u"1 wait since 2026-12-17 19:58:01 UTC.");
}

}  // namespace
}  // namespace vlx
