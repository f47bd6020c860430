#include "history/history_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vlx {
namespace {

const HistoryOrigin kOrigin{"line-3", "operator", "vlx880gw-update", "1.0.0", false};

UpdateDescriptor Control() { return {u"RF module update 日本 (update)", u"2.01", u"JP", 0, 33}; }

TEST(HistoryRecord, TakesTheUnitTheFilesAndTheOriginOfAFinishedRun) {
  RunReport report;
  report.outcome = RunOutcome::kSucceeded;
  report.sequence_result = 0;
  report.unit_port.device = "/dev/ttyACM0";
  report.unit_serial_number = 0x40012345;
  report.unit_region = u"JP";
  report.blocks_sent = 33;
  report.blocks_verified = 33;
  report.steps = 70;
  report.duration_ms = 61234;
  const UpdateDescriptor control = Control();
  const HistoryRecord r = MakeHistoryRecord(
      report, {&control, u"(update)", std::string(64, 'a'), 70, "A1B2"}, kOrigin, "2026-12-17T19:58:01.123Z");

  EXPECT_EQ(r.id, 0);
  EXPECT_EQ(r.time_utc, "2026-12-17T19:58:01.123Z");
  EXPECT_EQ(r.host, "line-3");
  EXPECT_EQ(r.user, "operator");
  EXPECT_EQ(r.program, "vlx880gw-update");
  EXPECT_FALSE(r.station);
  EXPECT_EQ(r.device, "/dev/ttyACM0");
  EXPECT_EQ(r.usb_serial, "A1B2");
  EXPECT_EQ(r.serial_number, 0x40012345u);
  EXPECT_EQ(r.region, "JP");
  EXPECT_EQ(r.title, "RF module update 日本") << "the caption suffix is the dialog's, not the file's";
  EXPECT_EQ(r.version, "2.01");
  EXPECT_EQ(r.first_block, 0);
  EXPECT_EQ(r.end_block, 33);
  EXPECT_EQ(r.image_sha256, std::string(64, 'a'));
  EXPECT_EQ(r.outcome, "succeeded");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.warnings, "[]");
  EXPECT_EQ(r.blocks_verified, 33);
  EXPECT_EQ(r.step_total, 70);
  EXPECT_EQ(r.duration_ms, 61234);
}

// The code is the sequence's: a run that stopped before the update (no unit, wrong region) has
// none, so that a listing never shows a 0 that reads as success.
TEST(HistoryRecord, HasACodeOnlyWhenTheUpdateRan) {
  struct Case {
    RunOutcome outcome;
    std::int32_t result;
    std::optional<std::int32_t> code;
    const char* name;
  };
  for (const Case& c : {Case{RunOutcome::kSucceeded, 0, 0, "succeeded"},
                        Case{RunOutcome::kUpdateFailed, -26, -26, "update_failed"},
                        Case{RunOutcome::kNoUnit, 0, std::nullopt, "no_unit"},
                        Case{RunOutcome::kWrongRegion, 0, std::nullopt, "wrong_region"}}) {
    RunReport report;
    report.outcome = c.outcome;
    report.sequence_result = c.result;
    const HistoryRecord r = MakeHistoryRecord(report, {}, kOrigin, "t");
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.outcome, c.name);
    EXPECT_TRUE(r.title.empty()) << "no control file read";
  }
}

TEST(HistoryRecord, KeepsTheFindingsAndTheOldFirmwareWarningOfASuccess) {
  RunReport report;
  report.outcome = RunOutcome::kSucceeded;
  report.findings.push_back({FindingKind::kInnerRefusal, "0x43", 5, 0x0F});
  const auto warnings = nlohmann::json::parse(MakeHistoryRecord(report, {}, kOrigin, "t").warnings);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0]["block"], 5);
  EXPECT_EQ(warnings[1]["kind"], "may_run_old_firmware");
}

TEST(HistoryRecord, TitleThatIsNotValidTextIsStoredReadable) {
  UpdateDescriptor control = Control();
  control.title = std::u16string(u"A") + char16_t(0xD800) + u"B";
  HistoryRunInput input;
  input.control = &control;
  const HistoryRecord r = MakeHistoryRecord(RunReport{}, input, kOrigin, "t");
  EXPECT_EQ(r.title, "A\xEF\xBF\xBD" "B");
}

TEST(HistoryTimeText, WritesUtcWithMilliseconds) {
  EXPECT_EQ(HistoryTimeText(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(HistoryTimeText(1797537481123), "2026-12-17T19:58:01.123Z");
  EXPECT_EQ(HistoryTimeText(951782400000 - 1), "2000-02-28T23:59:59.999Z");
}

}  // namespace
}  // namespace vlx
