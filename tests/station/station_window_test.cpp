// The station's window over the engine and a rack of simulated units (fake clock): rows come
// and go with the units, their colours follow each unit's result, and the buttons do what they
// say and are enabled only when they can.
#include "station/qt/station_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/base_unit.h"
#include "station/station_texts.h"
#include "tests/station/station_rig.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// Widgets need one application object for the whole program.
class QtApplication final : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "station";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

QString Id(std::uint32_t id) { return QStringLiteral("#%1").arg(id); }

class StationWindowTest : public ::testing::Test, protected test::StationRig {
 protected:
  StationWindowTest() : StationRig(3) {
    core = Open();
    if (core == nullptr) {
      ADD_FAILURE() << "the folder was refused";
      return;
    }
    engine = &core->engine();
    window = std::make_unique<StationWindow>(*core, strings);
  }
  ~StationWindowTest() override {
    window.reset();
    core.reset();
  }

  void Plug(std::size_t unit) { engine->Appeared(test::UnitRack::DeviceOf(unit), "USB" + std::to_string(unit)); }
  void Settle() {
    engine->WaitIdle();
    window->Refresh();
  }
  QString Cell(int row, int column) const { return window->table()->item(row, column)->text(); }
  QColor Colour(int row) const { return window->table()->item(row, StationWindow::kResult)->background().color(); }
  int Progress(int row) const {
    return qobject_cast<QProgressBar*>(window->table()->cellWidget(row, StationWindow::kProgress))->value();
  }

  std::unique_ptr<StationCore> core;
  StationEngine* engine = nullptr;
  std::unique_ptr<StationWindow> window;
};

TEST_F(StationWindowTest, RowsShowEachUnitAndTurnTheColourOfItsResult) {
  EXPECT_TRUE(window->header()->text().contains(QStringLiteral("RF firmware")));
  EXPECT_TRUE(window->header()->text().contains(QStringLiteral("2.1")));
  EXPECT_EQ(window->table()->rowCount(), 0);
  EXPECT_FALSE(window->start_all()->isEnabled());

  ASSERT_TRUE(rack.AddFault(1, "verify:block=9:status=0x15"));
  rack.unit(2).base_unit().SetRegionCode(3);
  for (std::size_t i = 0; i < 3; ++i) Plug(i);
  window->Refresh();
  ASSERT_EQ(window->table()->rowCount(), 3);
  EXPECT_EQ(Cell(0, StationWindow::kDevice), QString::fromStdString(test::UnitRack::DeviceOf(0)));
  EXPECT_EQ(Cell(0, StationWindow::kUsbSerial), QStringLiteral("USB0"));
  EXPECT_EQ(Cell(1, StationWindow::kStep), Id(kStrStationWaiting));
  EXPECT_TRUE(window->start_all()->isEnabled());
  EXPECT_FALSE(window->rerun_failed()->isEnabled());

  window->start_all()->click();
  Settle();
  EXPECT_EQ(Colour(0), QColor::fromRgb(*StationRowColour(StationUnitState::kSucceeded)));
  EXPECT_EQ(Colour(1), QColor::fromRgb(*StationRowColour(StationUnitState::kFailed)));
  EXPECT_EQ(Colour(2), QColor::fromRgb(*StationRowColour(StationUnitState::kSkipped)));
  EXPECT_NE(Colour(0), Colour(1));
  EXPECT_EQ(Cell(0, StationWindow::kResult), Id(kStrStationSucceeded));
  EXPECT_TRUE(Cell(1, StationWindow::kResult).contains(QStringLiteral("-24")));
  EXPECT_EQ(Cell(2, StationWindow::kRegion), QStringLiteral("US"));
  EXPECT_EQ(Cell(0, StationWindow::kSerial), QString::fromStdU16String(StationSerialText(sim::kDefaultSerialNumber)));
  EXPECT_EQ(Progress(0), 100);
  EXPECT_FALSE(window->start_all()->isEnabled());
  EXPECT_TRUE(window->rerun_failed()->isEnabled());

  // Unplugged after its run: the row stays and says so.
  engine->Gone(test::UnitRack::DeviceOf(0));
  window->Refresh();
  EXPECT_EQ(window->table()->rowCount(), 3);
  EXPECT_EQ(Cell(0, StationWindow::kStep), Id(kStrStationUnplugged));
}

TEST_F(StationWindowTest, TheAutomaticStartBoxStartsUnitsAsTheyArrive) {
  window->automatic()->setChecked(true);
  Plug(0);
  Settle();
  EXPECT_EQ(Cell(0, StationWindow::kResult), Id(kStrStationSucceeded));
  EXPECT_TRUE(engine->Snapshot().automatic);
  window->automatic()->setChecked(false);
  EXPECT_FALSE(engine->Snapshot().automatic);
}

TEST_F(StationWindowTest, ReRunSelectedUpdatesTheChosenUnitAgain) {
  window->automatic()->setChecked(true);
  Plug(0);
  Plug(1);
  Settle();
  EXPECT_FALSE(window->rerun_selected()->isEnabled()) << "nothing is selected";
  window->table()->selectRow(1);
  ASSERT_TRUE(window->rerun_selected()->isEnabled());
  window->rerun_selected()->click();
  Settle();
  EXPECT_EQ(rack.unit(1).rf_module().swaps(), 2u);
  EXPECT_EQ(rack.unit(0).rf_module().swaps(), 1u);
}

TEST_F(StationWindowTest, TheReportButtonWaitsForItsActionAndARecord) {
  window->automatic()->setChecked(true);
  Plug(0);
  Settle();
  window->table()->selectRow(0);
  EXPECT_FALSE(window->report()->isEnabled()) << "no report action yet";

  std::vector<std::int64_t> shown;
  window->SetReportAction(
      [](const std::string& device) -> std::optional<std::int64_t> {
        if (device == test::UnitRack::DeviceOf(0)) return 42;
        return std::nullopt;
      },
      [&shown](std::int64_t id) { shown.push_back(id); });
  ASSERT_TRUE(window->report()->isEnabled());
  window->report()->click();
  EXPECT_EQ(shown, std::vector<std::int64_t>{42});
}

TEST_F(StationWindowTest, AUnitsChangeRedrawsThatRowAloneAndTheCountsFollow) {
  for (std::size_t i = 0; i < 3; ++i) Plug(i);
  window->Refresh();
  ASSERT_EQ(window->table()->rowCount(), 3);
  EXPECT_EQ(window->counts()->text(), Id(kStrStationCounts));
  EXPECT_TRUE(window->factory()->isHidden()) << "no factory database is in use";
  const std::uint64_t drawn = window->rows_drawn();
  window->Refresh();
  EXPECT_EQ(window->rows_drawn(), drawn) << "nothing changed, nothing is drawn";

  engine->Rerun(test::UnitRack::DeviceOf(1));
  Settle();
  EXPECT_EQ(window->rows_drawn(), drawn + 1) << "only the unit that ran";
  EXPECT_EQ(Cell(1, StationWindow::kResult), Id(kStrStationSucceeded));
  EXPECT_EQ(Cell(0, StationWindow::kStep), Id(kStrStationWaiting));
  EXPECT_EQ(core->rows().counts(), (StationCounts{1, 0, 0}));
}

}  // namespace
}  // namespace vlx

