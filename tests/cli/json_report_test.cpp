// The --json report: every field, and what stays null when a run ended before it knew it.
#include "cli/json_report.h"

#include <gtest/gtest.h>

#include "cli/exit_status.h"
#include "cli/native_platform.h"

namespace vlx::cli {
namespace {

RunReport FinishedRun() {
  RunReport run;
  run.outcome = RunOutcome::kUpdateFailed;
  run.sequence_result = -24;
  run.unit_port = {1, "/dev/pts/4"};
  run.port_fault = PortFault{PortOperation::kRead, PortResult::Failed(PortFailure::kGone, 5), "/dev/pts/4"};
  run.unit_region = u"EU";
  run.blocks_sent = 26;
  run.blocks_verified = 8;
  run.steps = 38;
  run.duration_ms = 41234;
  return run;
}

TEST(JsonReportTest, FinishedRunCarriesEveryField) {
  const RunReport run = FinishedRun();
  JsonReportInput input;
  input.outcome = OutcomeName(run.outcome);
  input.exit_status = 1;
  input.run = &run;
  input.expected_region = u"EU";
  input.step_total = 68;
  input.message = u"アップデート失敗(code=-24)";
  input.boxes = {{MB_ICONEXCLAMATION, u"caption", u"アップデート失敗(code=-24)"}};

  const nlohmann::json j = nlohmann::json::parse(JsonLine(MakeJsonReport(input)));
  EXPECT_EQ(j["outcome"], "update_failed");
  EXPECT_EQ(j["exit_status"], 1);
  EXPECT_EQ(j["code"], -24);
  EXPECT_EQ(j["message"], "アップデート失敗(code=-24)");
  EXPECT_EQ(j["port"], 1);
  EXPECT_EQ(j["device"], "/dev/pts/4");
  EXPECT_EQ(j["region"], "EU");
  EXPECT_EQ(j["expected_region"], "EU");
  EXPECT_EQ(j["blocks_sent"], 26);
  EXPECT_EQ(j["blocks_verified"], 8);
  EXPECT_EQ(j["steps"], 38);
  EXPECT_EQ(j["step_total"], 68);
  EXPECT_EQ(j["duration_ms"], 41234);
  ASSERT_EQ(j["messages"].size(), 1u);
  EXPECT_EQ(j["messages"][0]["type"], "warning");
  EXPECT_EQ(j["messages"][0]["text"], "アップデート失敗(code=-24)");
  EXPECT_EQ(j["port_error"]["operation"], "read");
  EXPECT_EQ(j["port_error"]["device"], "/dev/pts/4");
  EXPECT_EQ(j["port_error"]["reason"], "device vanished or input/output error");
  EXPECT_EQ(j["port_error"]["errno"], 5);
  EXPECT_EQ(j["port_error"]["system_message"], cli::native::SystemErrorText(5));
}

TEST(JsonReportTest, EarlyEndLeavesWhatWasNotLearntNull) {
  RunReport run;
  run.outcome = RunOutcome::kNoUnit;
  JsonReportInput input;
  input.outcome = OutcomeName(run.outcome);
  input.exit_status = 5;
  input.run = &run;
  const nlohmann::json j = MakeJsonReport(input);
  EXPECT_TRUE(j["code"].is_null()) << "no sequence ran";
  EXPECT_TRUE(j["port"].is_null());
  EXPECT_TRUE(j["device"].is_null());
  EXPECT_TRUE(j["region"].is_null());
  EXPECT_EQ(j["blocks_sent"], 0);
}

TEST(JsonReportTest, WithoutARunOnlyTheOutcomeAndTheMessagesAreKnown) {
  JsonReportInput input;
  input.outcome = "bad_control_file";
  input.exit_status = 3;
  input.message = u"制御ファイルが異常です。";
  input.boxes = {{MB_ICONINFORMATION, u"c", u"制御ファイルが異常です。"}};
  const nlohmann::json j = MakeJsonReport(input);
  EXPECT_EQ(j["outcome"], "bad_control_file");
  EXPECT_TRUE(j["code"].is_null());
  EXPECT_EQ(j["duration_ms"], 0);
  EXPECT_EQ(j["messages"][0]["type"], "information");
}

TEST(JsonReportTest, TextThatIsNoValidUnicodeIsReplacedNotThrown) {
  // A lone surrogate from a resource library becomes a byte that is not UTF-8.
  JsonReportInput input;
  input.outcome = "succeeded";
  input.message = u"ok\xDC81";
  const std::string line = JsonLine(MakeJsonReport(input));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(line)["message"], "ok\uFFFD");
}

TEST(JsonReportTest, BoxKindsFollowTheIcon) {
  EXPECT_EQ(BoxKind(MB_ICONINFORMATION), "information");
  EXPECT_EQ(BoxKind(MB_OK | MB_ICONEXCLAMATION), "warning");
  EXPECT_EQ(BoxKind(MB_ICONHAND), "error");
  EXPECT_EQ(BoxKind(MB_YESNO | MB_ICONQUESTION), "question");
  EXPECT_EQ(BoxKind(MB_OK), "none");
}

}  // namespace
}  // namespace vlx::cli
