// The desktop program's record of each run: which file, and what it holds.
#include "desktop/desktop_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "resources/recording_message_sink.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"
#include "history/history_store.h"

namespace vlx {
namespace {

class DesktopHistoryTest : public ::testing::Test {
 protected:
  RunReport Report() const {
    RunReport report;
    report.outcome = RunOutcome::kSucceeded;
    report.sequence_result = 0;
    report.unit_port.device = "/dev/ttyACM0";
    report.unit_serial_number = 0x40012345;
    report.unit_region = u"EU";
    return report;
  }

  std::unique_ptr<ResourceModule> texts_ = LoadBuiltInResources();
  RecordingMessageSink sink_;
  AppMessages messages_{*texts_, sink_};
  test::TempFolder folder_;
  SharedUpdateState state_;
};

TEST_F(DesktopHistoryTest, ARunGoesToTheNamedFileElseTheDefaultOneElseNowhere) {
  state_.descriptor = {u"RF module", u"2.01", u"EU", 0, 33};
  state_.step_total = 70;
  const std::string named = folder_.Join("named.sqlite3");
  const std::string fallback = folder_.Join("default/history.sqlite3");
  const HistoryPlace place{fallback, "line-3", "operator", {}, nullptr, {}};

  DesktopArguments arguments;
  arguments.history_db = named;
  EXPECT_TRUE(DesktopHistory(arguments, place, messages_).Record(Report(), state_, std::nullopt).empty());
  EXPECT_FALSE(std::filesystem::exists(fallback));

  DesktopArguments none;
  none.no_history = true;
  EXPECT_TRUE(DesktopHistory(none, place, messages_).Record(Report(), state_, std::nullopt).empty());
  EXPECT_FALSE(std::filesystem::exists(fallback));

  EXPECT_TRUE(DesktopHistory(DesktopArguments{}, place, messages_).Record(Report(), state_, std::nullopt).empty());
  ASSERT_TRUE(std::filesystem::exists(fallback));

  HistoryStore store(named, *texts_);
  std::string problem;
  const std::vector<HistoryRecord> records = store.List({}, problem);
  ASSERT_EQ(records.size(), 1u) << problem;
  EXPECT_EQ(records[0].program, "VLX880GW_Ostrevin");
  EXPECT_EQ(records[0].host, "line-3");
  EXPECT_EQ(records[0].user, "operator");
  EXPECT_EQ(records[0].serial_number, 0x40012345u);
  EXPECT_EQ(records[0].outcome, "succeeded");
  EXPECT_EQ(records[0].version, "2.01");
  EXPECT_EQ(records[0].step_total, 70);
  EXPECT_FALSE(records[0].station);
}

// The record names the image by the hash of the bytes the run read, and the unit's adapter by
// the USB serial number that the system gives for the run's port.
TEST_F(DesktopHistoryTest, ARecordCarriesTheImageHashAndThePortsUsbSerial) {
  state_.descriptor = {u"RF module", u"2.01", u"EU", 0, 33};
  const std::string file = folder_.Join("history.sqlite3");
  HistoryPlace place{"", "line-3", "operator", {}, nullptr, {}};
  std::vector<std::string> asked;
  place.usb_serial = [&asked](std::string_view device) {
    asked.emplace_back(device);
    return std::string("A7K3-0042");
  };
  DesktopArguments arguments;
  arguments.history_db = file;
  DesktopHistory history(arguments, place, messages_);
  const std::string sha256(64, 'e');
  EXPECT_TRUE(history.Record(Report(), state_, sha256).empty());
  RunReport no_unit = Report();
  no_unit.unit_port.device.clear();  // no unit found: no port to ask about
  no_unit.outcome = RunOutcome::kNoUnit;
  EXPECT_TRUE(history.Record(no_unit, state_, std::nullopt).empty());

  HistoryStore store(file, *texts_);
  std::string problem;
  const std::vector<HistoryRecord> records = store.List({}, problem);
  ASSERT_EQ(records.size(), 2u) << problem;
  EXPECT_EQ(records[0].image_sha256, sha256);
  EXPECT_EQ(records[0].usb_serial, "A7K3-0042");
  EXPECT_EQ(records[1].image_sha256, std::nullopt);
  EXPECT_EQ(records[1].usb_serial, "");
  EXPECT_EQ(asked, std::vector<std::string>{"/dev/ttyACM0"});
}

TEST_F(DesktopHistoryTest, ARecordNotKeptIsAProblemNamingTheFileForTheBoxAndTheLog) {
  std::filesystem::create_directory(folder_.path() / "plain");
  const std::string file = folder_.Join("plain");  // a folder where the file should be
  DesktopArguments arguments;
  arguments.history_db = file;
  const std::vector<std::string> problems = DesktopHistory(arguments, {}, messages_).Record(Report(), state_, std::nullopt);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind(file, 0), 0u) << problems[0];
  const std::string lines = DesktopHistory::LogLines(problems);
  EXPECT_EQ(lines, "VLX880GW_Ostrevin: " + problems[0] + "\n");
}

#if defined(VLX_FACTORY_DATABASE)
// The settings file's factory database that cannot be used is the set-up's problem: taken at
// the start, once, for the log and the box after the first run.
TEST_F(DesktopHistoryTest, AFactorySettingsProblemIsTakenOnce) {
  std::ofstream(folder_.path() / "history.conf") << "url=postgresql://station:secret@factory-db/line3\n";
  const HistoryPlace place{folder_.Join("history.sqlite3"), "line-3", "operator", {folder_.Join("history.conf")}, nullptr, {}};
  DesktopHistory history(DesktopArguments{}, place, messages_);
  const std::vector<std::string> problems = history.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("history.conf"), std::string::npos) << problems[0];
  EXPECT_TRUE(history.Record(Report(), state_, std::nullopt).empty()) << "said once";
}
#endif

}  // namespace
}  // namespace vlx
