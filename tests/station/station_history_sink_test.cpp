// Each station run becomes one record marked as the station's, with its own unit's USB serial
// number and the session's folder; a record the recorder cannot keep is said once and the
// runs go on.
#include "station/station_history_sink.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace vlx {
namespace {

class ScriptedRecorder final : public HistoryRecorder {
 public:
  HistoryAppendResult Append(const HistoryRecord& record) override {
    std::lock_guard lock(mutex);
    records.push_back(record);
    if (refuse) return HistoryAppendResult{false, 0, "history.sqlite3 is read-only"};
    return HistoryAppendResult{true, static_cast<std::int64_t>(records.size()) + 100, ""};
  }
  std::mutex mutex;
  std::vector<HistoryRecord> records;
  bool refuse = false;
};

StationRun EndedRun(const std::string& device, const std::string& usb_serial, RunOutcome outcome, std::int32_t code) {
  StationRun run;
  run.device = device;
  run.usb_serial = usb_serial;
  run.report.run.outcome = outcome;
  run.report.run.sequence_result = code;
  run.report.run.unit_port = PortCandidate::Named(device);
  run.report.run.unit_serial_number = 0x40012345;
  run.report.run.unit_region = u"EU";
  run.report.serial_number = 0x40012345;
  return run;
}

class StationHistorySinkTest : public ::testing::Test {
 protected:
  StationHistorySinkTest() {
    control.title = u"RF firmware - suffix";
    control.version = u"2.1";
    control.first_block = 0;
    control.end_block = 32;
    input.control = &control;
    input.title_suffix = u"- suffix";
    input.image_sha256 = std::string(64, 'a');
    input.step_total = 68;
    input.usb_serial = "not this one";
    origin.host = "line-3";
    origin.program = "VLX880GW_Ostrevin";
  }
  UpdateDescriptor control;
  HistoryRunInput input;
  HistoryOrigin origin;
  ScriptedRecorder recorder;
};

TEST_F(StationHistorySinkTest, OneStationRecordPerRunWithThatUnitsUsbSerialNumber) {
  StationHistorySink sink(recorder, input, origin, [] { return std::int64_t{1'797'537'481'123}; });
  sink.RunEnded(EndedRun("/dev/ttyACM0", "A1", RunOutcome::kSucceeded, 0));
  sink.RunEnded(EndedRun("/dev/ttyACM1", "B2", RunOutcome::kUpdateFailed, -24));

  ASSERT_EQ(recorder.records.size(), 2u);
  const HistoryRecord& ok = recorder.records[0];
  EXPECT_TRUE(ok.station);
  EXPECT_EQ(ok.device, "/dev/ttyACM0");
  EXPECT_EQ(ok.usb_serial, "A1");
  EXPECT_EQ(ok.title, "RF firmware");
  EXPECT_EQ(ok.version, "2.1");
  EXPECT_EQ(ok.image_sha256, std::string(64, 'a'));
  EXPECT_EQ(ok.outcome, "succeeded");
  EXPECT_EQ(ok.host, "line-3");
  EXPECT_EQ(ok.time_utc, HistoryTimeText(1'797'537'481'123));
  EXPECT_EQ(recorder.records[1].usb_serial, "B2");
  EXPECT_EQ(recorder.records[1].code, -24);

  EXPECT_EQ(sink.LastRecordId("/dev/ttyACM0"), 101);
  EXPECT_EQ(sink.LastRecordId("/dev/ttyACM1"), 102);
  EXPECT_EQ(sink.LastRecordId("/dev/ttyACM9"), std::nullopt);
  EXPECT_EQ(sink.TakeProblem(), "");

  // The report button's record: the kept one, with the id the store gave it.
  const std::optional<HistoryRecord> kept = sink.Record(102);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->id, 102);
  EXPECT_EQ(kept->usb_serial, "B2");
  EXPECT_EQ(sink.Record(7), std::nullopt);
}

TEST_F(StationHistorySinkTest, ARecordNotKeptIsSaidOnceAndLeavesNoRecordIdForItsUnit) {
  StationHistorySink sink(recorder, input, origin, [] { return std::int64_t{0}; });
  sink.RunEnded(EndedRun("/dev/ttyACM0", "A1", RunOutcome::kSucceeded, 0));
  recorder.refuse = true;
  sink.RunEnded(EndedRun("/dev/ttyACM0", "A1", RunOutcome::kSucceeded, 0));
  EXPECT_EQ(sink.LastRecordId("/dev/ttyACM0"), std::nullopt) << "the report button would show an older run";
  EXPECT_EQ(sink.TakeProblem(), "history.sqlite3 is read-only");
  EXPECT_EQ(sink.TakeProblem(), "");
}

}  // namespace
}  // namespace vlx
