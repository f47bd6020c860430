// The whole command in one process against the simulated unit: what is printed, the exit
// status of every outcome, the JSON report, --check, --trace and --port.
#include "cli/traceability.h"
#include "cli/update_command.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "update/code_explanations.h"
#include "cli/exit_status.h"
#include "cli/progress_renderer.h"
#include "cli/native_platform.h"
#include "link/hex_format.h"
#include "sim/fault_plan.h"
#include "support/cli_rig.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"

namespace vlx::cli_test {
namespace {

using cli::ExitStatus;
using cli::ToInt;

const std::string kCaption = "[RFモジュール ファームウェアアップデート] ";
const std::string kTitle = "Model A RFモジュール ファームウェアアップデート(2.10 EU)";

std::u16string InDir(std::u16string_view name) {
  return ProgramFilePath(cli::native::Utf8ToUtf16(CommandRig::kDir), name);
}

// The same path as the command writes it.
std::string InDirText(std::u16string_view name) { return cli::native::Utf16ToUtf8(InDir(name)); }

void AddFault(CommandRig& rig, const std::string& text) {
  sim::FaultParseResult parsed = sim::ParseFault(text);
  ASSERT_TRUE(parsed.fault) << parsed.error;
  rig.unit.faults().Add(*parsed.fault);
}

TEST(UpdateCommandTest, SuccessfulRunPrintsTheSystemsTextsAndEndsWithTheReport) {
  CommandRig rig;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir});

  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out_lines, (std::vector<std::string>{kTitle, "アップデート中", "アップデート成功"}));
  // Progress on standard error: plain lines, the first at 0 % and the last at 100 %.
  EXPECT_EQ(r.err.rfind(cli::ProgressRenderer::Bar(0), 0), 0u) << r.err;
  EXPECT_NE(r.err.find(cli::ProgressRenderer::Bar(100) + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos);

  // The unit's flash holds the image in the bank that was not running (bank 0, flag 0).
  const std::vector<std::uint8_t> image = SampleImage();
  for (std::size_t block : {0u, 1u, 2u, 3u, 8u, 20u, 28u, 31u}) {
    const auto flash = rig.unit.rf_module().Block(block);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), image.begin() + static_cast<std::ptrdiff_t>(block * 1024)))
        << "flash block " << block;
  }
  EXPECT_EQ(rig.unit.rf_module().swaps(), 1u);
  EXPECT_EQ(rig.ports.open_ports(), 0u);
}

struct OutcomeCase {
  const char* name;
  std::function<void(CommandRig&)> arrange;
  ExitStatus status;
  std::vector<std::string> lines;  // standard output after the title line (if any)
};
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class UpdateCommandOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(UpdateCommandOutcomeTest, EndsWithItsMessageAndItsExitStatus) {
  CommandRig rig;
  GetParam().arrange(rig);
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir});

  EXPECT_EQ(r.exit_status, ToInt(GetParam().status)) << r.out;
  std::vector<std::string> lines = r.out_lines;
  if (!lines.empty() && lines.front() == kTitle) lines.erase(lines.begin());
  std::vector<std::string> expected = GetParam().lines;
  if (GetParam().status == ExitStatus::kUpdateFailed && lines.size() == expected.size()) {
    // The worker runs from the moment it is started, before the status line says so: its own
    // box may come first. Only the report has to be last.
    std::sort(lines.begin(), lines.end() - 1);
    std::sort(expected.begin(), expected.end() - 1);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(rig.ports.open_ports(), 0u) << "a port was left open";
}

INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, UpdateCommandOutcomeTest,
    ::testing::Values(
        OutcomeCase{"NoControlFile", [](CommandRig& rig) { rig.files.RemoveAt(InDir(kControlFileName)); },
                    ExitStatus::kBadControlFile, {kCaption + "制御ファイルが異常です。"}},
        OutcomeCase{"RangeBeyondTheSums",
                    [](CommandRig& rig) { rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 0, 33)); },
                    ExitStatus::kBadBlockRange, {kCaption + "制御ファイルが異常です。"}},
        OutcomeCase{"NoUnit", [](CommandRig& rig) { rig.ports.SetMarkedPorts({}); }, ExitStatus::kNoUnit,
                    {kCaption + "VLX880GWが見つかりませんでした。", "  VLX880GWをUSB接続して下さい。"}},
        OutcomeCase{"TwoUnits", [](CommandRig& rig) { rig.ports.SetMarkedPorts({3, 5}); },
                    ExitStatus::kSeveralUnits,
                    {kCaption + "複数のVLX880GWが見つかりました。", "  VLX880GWを１台だけUSB接続して下さい。"}},
        OutcomeCase{"PortCannotBeOpened", [](CommandRig& rig) { rig.RefuseOpen(2); },
                    ExitStatus::kOpenFailed, {kCaption + "USBオープンエラー"}},
        OutcomeCase{"SerialNumberUnanswered", [](CommandRig& rig) { AddFault(rig, "serial:no-answer"); },
                    ExitStatus::kNoSerialNumber, {kCaption + "シリアル番号の取得に失敗しました。"}},
        OutcomeCase{"UnitOfAnotherRegion", [](CommandRig& rig) { rig.unit.base_unit().SetRegionCode(3); },
                    ExitStatus::kWrongRegion,
                    {kCaption +
                     "別の地域向けのVLX880GWが接続されています。正しいアップデータを使ってアップデートしてください。"}},
        OutcomeCase{"ImageMissing", [](CommandRig& rig) { rig.files.RemoveAt(InDir(kFirmwareFileName)); },
                    ExitStatus::kImageNotLoaded, {kCaption + "ファームウェアが読み込めません。"}},
        OutcomeCase{"ImageShort",
                    [](CommandRig& rig) { rig.files.PutAt(InDir(kFirmwareFileName), SampleImage(31)); },
                    ExitStatus::kImageNotLoaded, {kCaption + "ファームウェアが読み込めません。"}},
        OutcomeCase{"VerifyRefused", [](CommandRig& rig) { AddFault(rig, "verify:block=8:status=0x15"); },
                    ExitStatus::kUpdateFailed, {"アップデート中", "アップデート失敗(code=-24)"}},
        OutcomeCase{"WorkerCannotOpenThePort", [](CommandRig& rig) { rig.RefuseOpen(3); },
                    ExitStatus::kUpdateFailed,
                    {"アップデート中", kCaption + "USBオープンエラー", "アップデート失敗(code=-4)"}}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param_info) { return std::string(param_info.param.name); });

TEST(UpdateCommandTest, EveryOutcomeHasAnExitStatusOfItsOwn) {
  std::set<int> seen;
  for (const RunOutcome o : {RunOutcome::kSucceeded, RunOutcome::kBadBlockRange, RunOutcome::kNoUnit,
                             RunOutcome::kSeveralUnits, RunOutcome::kOpenFailed, RunOutcome::kNoSerialNumber,
                             RunOutcome::kWrongRegion, RunOutcome::kImageNotLoaded, RunOutcome::kUpdateFailed}) {
    EXPECT_TRUE(seen.insert(ToInt(cli::ExitStatusFor(o))).second) << OutcomeName(o);
  }
  EXPECT_EQ(seen.count(ToInt(ExitStatus::kUsage)), 0u);
  EXPECT_EQ(seen.count(ToInt(ExitStatus::kBadControlFile)), 0u);
  EXPECT_EQ(cli::ExitStatusFor(RunOutcome::kSucceeded), ExitStatus::kSuccess);
}

TEST(UpdateCommandTest, JsonReplacesTheTextLinesWithOneObject) {
  CommandRig rig;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--json", "--port", "sim:3"});
  EXPECT_EQ(r.exit_status, 0);
  ASSERT_EQ(r.out_lines.size(), 1u) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out_lines[0]);
  EXPECT_EQ(j["outcome"], "succeeded");
  EXPECT_EQ(j["exit_status"], 0);
  EXPECT_EQ(j["code"], 7);  // End Flash Write mode: an inner answer without data
  EXPECT_EQ(j["message"], "アップデート成功");
  // The named device is the candidate itself: it is what was opened and what the report
  // shows, with no port number of a search behind it.
  EXPECT_TRUE(j["port"].is_null());
  EXPECT_EQ(j["device"], "sim:3");
  EXPECT_TRUE(j["port_error"].is_null());
  ASSERT_EQ(j["candidates"].size(), 1u);
  EXPECT_EQ(j["candidates"][0]["device"], "sim:3");
  EXPECT_EQ(j["region"], "EU");
  EXPECT_EQ(j["blocks_sent"], 26);
  EXPECT_EQ(j["blocks_verified"], 32);
  EXPECT_EQ(j["steps"], 62);
  EXPECT_EQ(j["step_total"], 68);
  EXPECT_GE(j["duration_ms"].get<std::int64_t>(), 66 * 300);
  EXPECT_EQ(j["warnings"], nlohmann::json::array());
}

// The result stays as the protocol gives it; what the run saw beside it is not hidden.
TEST(UpdateCommandTest, ASuccessWithInnerRefusalsWarnsForEachAndThatTheOldFirmwareMayRun) {
  CommandRig rig;
  AddFault(rig, "verify:block=8:inner-status=0x15");
  AddFault(rig, "boot-swap:inner-status=0x09");
  const CommandResult text = rig.Run({"--dir", CommandRig::kDir});
  EXPECT_EQ(text.exit_status, 0);
  EXPECT_EQ(text.out_lines.back(), "アップデート成功");
  // In the operator's language (the built-in texts), the request, block and status filled in.
  EXPECT_NE(text.err.find("vlx880gw-update: 警告: RFモジュールが受理の応答の中でブロック8のVerifyを拒否しました"
                          "(ステータス0x15)。\n"
                          "vlx880gw-update: 警告: RFモジュールが受理の応答の中でBootSwapを拒否しました(ステータス0x09)。\n"
                          "vlx880gw-update: 警告: アップデート成功と報告されましたが、VLX880GWはまだ古いファームウェアで"
                          "動いているかもしれません。バージョンを確かめて下さい。\n"),
            std::string::npos)
      << text.err;

  CommandRig json_rig;
  AddFault(json_rig, "verify:block=8:inner-status=0x15");
  const CommandResult json = json_rig.Run({"--dir", CommandRig::kDir, "--json"});
  ASSERT_EQ(json.out_lines.size(), 1u) << json.out;
  const nlohmann::json j = nlohmann::json::parse(json.out_lines[0]);
  EXPECT_EQ(j["outcome"], "succeeded");
  // The module then also refuses the swap (a block of the range never passed): the unit keeps
  // running its old firmware, while the result says success.
  ASSERT_EQ(j["warnings"].size(), 3u) << j.dump();
  EXPECT_EQ(j["warnings"][0]["kind"], "inner_refusal");
  EXPECT_EQ(j["warnings"][0]["request"], "Verify");
  EXPECT_EQ(j["warnings"][0]["block"], 8);
  EXPECT_EQ(j["warnings"][0]["status"], 0x15);
  EXPECT_EQ(j["warnings"][1]["request"], "BootSwap");
  EXPECT_TRUE(j["warnings"][1]["block"].is_null());
  EXPECT_EQ(j["warnings"][2]["kind"], "may_run_old_firmware");
  EXPECT_EQ(json_rig.unit.rf_module().swaps(), 0u);
}

TEST(UpdateCommandTest, CheckWarnsAboutAnEmptyRange) {
  CommandRig rig;
  rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 9, 9));
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "vlx880gw-update: 警告: ブロック範囲が空です。送信も照合もするブロックがありません。\n");
  const CommandResult j = rig.Run({"--dir", CommandRig::kDir, "--check", "--json"});
  EXPECT_EQ(nlohmann::json::parse(j.out_lines.at(0))["warnings"][0]["kind"], "empty_range");
}

// A port that fails keeps the system's reason: the text names the device and the cause on
// standard error, and the JSON report carries both with the errno, while the operator's
// message and the code stay what they always were.
TEST(UpdateCommandTest, PortFailuresNameTheDeviceAndTheSystemsReason) {
  struct Case {
    const char* what;
    std::set<int> failing_opens;
    const char* fault;
    ExitStatus status;
    const char* operation;
    const char* reason;
    const char* said;  // the line on standard error, in the built-in texts
  };
  for (const Case& c : {Case{"identification open", {2}, nullptr, ExitStatus::kOpenFailed, "open", "permission denied",
                             "オープンに失敗しました: 権限がありません ("},
                        Case{"worker open", {3}, nullptr, ExitStatus::kUpdateFailed, "open", "permission denied",
                             "オープンに失敗しました: 権限がありません ("},
                        Case{"unit vanishes", {}, "write:block=9:vanish=0", ExitStatus::kUpdateFailed, "read",
                             "device vanished or input/output error",
                             "読み込みに失敗しました: デバイスがなくなったか、入出力エラーです ("}}) {
    SCOPED_TRACE(c.what);
    for (const bool json : {false, true}) {
      CommandRig rig;
      for (const int nth : c.failing_opens) rig.RefuseOpen(static_cast<std::uint32_t>(nth));
      if (c.fault != nullptr) AddFault(rig, c.fault);
      std::vector<std::string> args{"--dir", CommandRig::kDir};
      if (json) args.emplace_back("--json");
      const CommandResult r = rig.Run(args);
      EXPECT_EQ(r.exit_status, ToInt(c.status));
      if (!json) {
        EXPECT_NE(r.err.find(std::string("sim:3: ") + c.said), std::string::npos) << r.err;
        continue;
      }
      ASSERT_FALSE(r.out_lines.empty());
      const nlohmann::json j = nlohmann::json::parse(r.out_lines.back());
      ASSERT_TRUE(j["port_error"].is_object()) << r.out;
      EXPECT_EQ(j["port_error"]["device"], "sim:3");
      EXPECT_EQ(j["port_error"]["operation"], c.operation);
      EXPECT_EQ(j["port_error"]["reason"], c.reason);
      EXPECT_TRUE(j["port_error"]["errno"].is_number());
      EXPECT_TRUE(j["port_error"]["system_message"].is_string());
    }
  }
}

// A unit that is there but cannot be opened is an open failure, not "no unit": each device
// with its reason and the remedy on standard error, and the same in the JSON report.
TEST(UpdateCommandTest, UnitsFoundButNoneOpenableSayWhyAndWhatToDo) {
  struct Case {
    const char* what;
    PortResult open;
    ExitStatus status;
    const char* remedy;   // the start of the remedy, in the built-in texts
    bool held;            // the holder is named
    const char* reason;   // the reason, in the built-in texts
  };
  for (const Case& c :
       {Case{"no permission", PortResult::Failed(PortFailure::kNoPermission, EACCES), ExitStatus::kOpenFailed,
             "このユーザーにはポートを開く権限がありません。udevルール60-vlx880gw.rules", false, "権限がありません"},
        Case{"in use", PortResult::Failed(PortFailure::kBusy, EBUSY), ExitStatus::kOpenFailed,
             "ポートは別のプログラムが使用中です。", true, "別のプログラムが使用中です"},
        Case{"gone", PortResult::Failed(PortFailure::kNotFound, ENOENT), ExitStatus::kNoUnit,
             "このデバイスはありません", false, "デバイスが見つかりません"}}) {
    SCOPED_TRACE(c.what);
    for (const bool json : {false, true}) {
      CommandRig rig;
      rig.ports.SetMarkedPorts({3, 5});
      rig.ports.FailOpensFrom(1, c.open);
      std::vector<std::string> asked;
      rig.holders = [&asked](std::string_view device) {
        asked.emplace_back(device);
        return std::vector<cli::native::PortHolder>{{4242, "minicom"}, {77, "bad\x1b]0;name"}};
      };
      std::vector<std::string> args{"--dir", CommandRig::kDir};
      if (json) args.emplace_back("--json");
      const CommandResult r = rig.Run(args);
      EXPECT_EQ(r.exit_status, ToInt(c.status)) << r.out << r.err;
      const std::vector<std::string> expected_asked =
          c.held ? std::vector<std::string>{"sim:3", "sim:5"} : std::vector<std::string>{};
      EXPECT_EQ(asked, expected_asked);
      if (!json) {
        EXPECT_EQ(r.out_lines.back(), c.status == ExitStatus::kOpenFailed ? kCaption + "USBオープンエラー"
                                                                           : "  VLX880GWをUSB接続して下さい。");
        for (const std::string& device : {std::string("sim:3"), std::string("sim:5")}) {
          const std::string reason = "vlx880gw-update: " + device + ": オープンに失敗しました: " + c.reason + " (" +
                                     cli::native::kSystemErrorName + " ";
          EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
          const std::size_t remedy = r.err.find("vlx880gw-update: " + device + ": " + c.remedy);
          EXPECT_NE(remedy, std::string::npos) << r.err;
          EXPECT_EQ(r.err.find("vlx880gw-update: " + device + ": held by pid 4242 (minicom), pid 77 (bad\uFFFD]0;name)\n") !=
                        std::string::npos,
                    c.held)
              << r.err;
        }
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a process name reached the terminal as a control";
        continue;
      }
      const nlohmann::json j = nlohmann::json::parse(r.out_lines.at(0));
      EXPECT_EQ(j["outcome"], c.status == ExitStatus::kOpenFailed ? "open_failed" : "no_unit");
      ASSERT_EQ(j["candidates"].size(), 2u);
      for (const nlohmann::json& candidate : j["candidates"]) {
        EXPECT_FALSE(candidate["opened"].get<bool>());
        EXPECT_NE(candidate["remedy"].get<std::string>().find(c.remedy), std::string::npos) << candidate.dump();
        EXPECT_EQ(candidate["held_by"].size(), c.held ? 2u : 0u) << candidate.dump();
      }
      if (c.held) {
        EXPECT_EQ(j["candidates"][0]["held_by"][0], (nlohmann::json{{"pid", 4242}, {"command", "minicom"}}));
      }
      EXPECT_TRUE(j["code_meaning"].is_null());
    }
  }
}

// A failed run's code is explained in one line on standard error and as two fields of the
// JSON report; the report on standard output stays the system's own.
TEST(UpdateCommandTest, AFailedRunsCodeIsExplained) {
  CommandRig rig;
  AddFault(rig, "verify:block=8:status=0x15");
  const CommandResult text = rig.Run({"--dir", CommandRig::kDir});
  EXPECT_EQ(text.exit_status, ToInt(ExitStatus::kUpdateFailed));
  EXPECT_EQ(text.out_lines.back(), "アップデート失敗(code=-24)");
  EXPECT_NE(text.err.find("vlx880gw-update: code -24: RFモジュールがブロックを拒否しました(NAK)。 "
                          "VLX880GWの電源を入れ直してからやり直して下さい。"),
            std::string::npos)
      << text.err;

  CommandRig json_rig;
  AddFault(json_rig, "verify:block=8:status=0x15");
  const CommandResult json = json_rig.Run({"--dir", CommandRig::kDir, "--json"});
  const nlohmann::json j = nlohmann::json::parse(json.out_lines.at(0));
  EXPECT_EQ(j["code"], -24);
  EXPECT_EQ(j["code_meaning"], "RFモジュールがブロックを拒否しました(NAK)。") << j.dump();
  EXPECT_NE(j["code_advice"].get<std::string>().find("RFモジュールの点検"), std::string::npos);

  CommandRig success;
  const nlohmann::json ok = nlohmann::json::parse(success.Run({"--dir", CommandRig::kDir, "--json"}).out_lines.at(0));
  EXPECT_TRUE(ok["code_meaning"].is_null());
  EXPECT_TRUE(ok["code_advice"].is_null());
}

// The report ties the run to the unit and the files: serial number, region, the control
// file's title and version as written, the image file's SHA-256.
TEST(UpdateCommandTest, JsonReportCarriesWhatTracesTheRun) {
  CommandRig rig;
  rig.unit.base_unit().SetSerialNumber(0x40012345);
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--json"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out_lines.at(0));
  EXPECT_EQ(j["serial_number"], 0x40012345);
  EXPECT_EQ(j["region"], "EU");
  EXPECT_EQ(j["title"], "Model A");
  EXPECT_EQ(j["version"], "2.10");
  const std::vector<std::uint8_t> image = SampleImage();
  EXPECT_EQ(j["image_sha256"], FormatHexBytes(cli::native::Sha256(image), HexCase::kLower));

  CommandRig without;
  without.files.RemoveAt(InDir(kControlFileName));
  const nlohmann::json none =
      nlohmann::json::parse(without.Run({"--dir", CommandRig::kDir, "--json"}).out_lines.at(0));
  EXPECT_TRUE(none["serial_number"].is_null());
  EXPECT_TRUE(none["title"].is_null());
  EXPECT_TRUE(none["version"].is_null());
}

// A deploy script may replace the image while a run is under way: the report's SHA-256 is
// the one of the bytes the run read and sent, never of another read of the file.
TEST(UpdateCommandTest, TheImageHashIsOfTheBytesTheRunSent) {
  // The files as a station sees them while the folder is refreshed: every read of the image
  // finds it replaced by the next one.
  class RefreshedFolder final : public ProgramFiles {
   public:
    explicit RefreshedFolder(test::MemoryProgramFiles& files) : files_(files) {}
    std::u16string GetProgramFolder() const override { return files_.GetProgramFolder(); }
    FileContents ReadFileExclusive(const std::u16string& path) override {
      FileContents contents = files_.ReadFileExclusive(path);
      if (path == InDir(kFirmwareFileName)) {
        std::vector<std::uint8_t> next = SampleImage();
        next[0] = static_cast<std::uint8_t>(++generation_);
        files_.PutAt(path, next);
      }
      return contents;
    }

   private:
    test::MemoryProgramFiles& files_;
    int generation_ = 0;
  };
  CommandRig rig;
  RefreshedFolder refreshed(rig.files);
  rig.seen_files = &refreshed;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--json"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // The image the unit received (its first byte tells which generation) is the one the
  // report names.
  std::vector<std::uint8_t> sent = SampleImage();
  sent[0] = rig.unit.rf_module().Block(0)[0];
  const nlohmann::json j = nlohmann::json::parse(r.out_lines.at(0));
  EXPECT_EQ(j["image_sha256"], cli::Sha256Text(sent));
}

// Without --dir the program looks beside itself; when nothing is there, what is missing is
// an update folder, and that is said plainly with how to give one. With --dir, no such hint.
TEST(UpdateCommandTest, NoUpdateFolderIsSaidPlainlyAndOnlyWithoutDir) {
  CommandRig rig;
  const CommandResult beside = rig.Run({"--check"});
  EXPECT_EQ(beside.exit_status, ToInt(ExitStatus::kBadControlFile));
  EXPECT_EQ(beside.err, "vlx880gw-update: " + BuiltInText(kStrNoUpdateFolder) + " (" +
                            cli::native::Utf16ToUtf8(ProgramFilePath(kProgramFolder, kControlFileName)) + ")\n");
  for (const char* command : {"--check", "--list", "--identify", "--all"}) {
    CommandRig empty;
    empty.files.RemoveAt(InDir(kControlFileName));
    const CommandResult r = empty.Run({"--dir", CommandRig::kDir, command});
    EXPECT_EQ(r.err.find(BuiltInText(kStrNoUpdateFolder)), std::string::npos) << command;
  }
}

// A device name given with --port reaches standard error only through the filter of text
// from outside: no control of it moves the cursor or reorders the line.
TEST(UpdateCommandTest, ADeviceNameReachesTheTerminalWithoutItsControls) {
  CommandRig rig;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--port", "sim:9\x1b[2J\xc2\x9b" "1m\xe2\x80\xae"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kNoUnit)) << r.err;
  EXPECT_NE(r.err.find("sim:9\uFFFD[2J\uFFFD" "1m\uFFFD: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(r.err.find("\xe2\x80\xae"), std::string::npos);
}

// Every code a run can end with has a meaning of its own and advice; an unknown one says so.
TEST(CodeExplanations, EveryDefinedCodeHasItsOwnMeaning) {
  std::set<std::uint32_t> meanings;
  for (const std::int32_t code : {-4, -5, -9, -10, -11, -20, -21, -22, -23, -24, -25, -26, -30, -31, -32}) {
    const CodeExplanation e = ExplainCode(code);
    EXPECT_NE(e.meaning, kStrCodeUnknown) << code;
    EXPECT_NE(e.advice, 0u) << code;
    EXPECT_TRUE(meanings.insert(e.meaning).second) << code;
  }
  EXPECT_EQ(ExplainCode(-99).meaning, kStrCodeUnknown);
}

TEST(UpdateCommandTest, JsonReportsAControlFileThatCannotBeRead) {
  CommandRig rig;
  rig.files.RemoveAt(InDir(kControlFileName));
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--json"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kBadControlFile));
  ASSERT_EQ(r.out_lines.size(), 1u) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out_lines[0]);
  EXPECT_EQ(j["outcome"], "bad_control_file");
  EXPECT_EQ(j["message"], "制御ファイルが異常です。");
  EXPECT_EQ(j["messages"][0]["type"], "information");
}

TEST(UpdateCommandTest, CheckPrintsThePlanAndTouchesNoPort) {
  CommandRig rig;
  rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 2, 9));
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check"});
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(rig.ports.opens(), 0u);
  EXPECT_EQ(rig.ports.opens(), 0u);
  EXPECT_EQ(r.out_lines.at(0), kTitle);
  EXPECT_EQ(r.out_lines.at(1), "Image: 32768 bytes, 32 blocks of 1024 (sums of blocks 0 to 31 taken)");
  EXPECT_NE(r.out.find("Blocks sent: 3 (skipped: 4 5 6 7); blocks verified: 7"), std::string::npos) << r.out;
}

// --check judges what a run needs, each refusal with a status and an outcome of its own, and
// touches no port doing so.
TEST(UpdateCommandTest, CheckRefusesWhatARunWouldRefuse) {
  struct Case {
    const char* what;
    std::string control;
    std::size_t image_blocks;
    ExitStatus status;
    const char* outcome;
  };
  const std::vector<Case> cases{
      {"range before block 0", ControlText("EU", -1, 9), 32, ExitStatus::kBadBlockRange, "bad_block_range"},
      {"a file that only says hello", "hello", 32, ExitStatus::kNoSuchRegion, "no_such_region"},
      {"region in lower case", ControlText("eu", 0, 32), 32, ExitStatus::kNoSuchRegion, "no_such_region"},
      {"region of no unit", ControlText("UK", 0, 32), 32, ExitStatus::kNoSuchRegion, "no_such_region"},
      {"image shorter than the sums", ControlText("EU", 0, 32), 20, ExitStatus::kImageTooShort, "image_too_short"},
      {"image missing", ControlText("EU", 0, 32), 0, ExitStatus::kImageNotLoaded, "image_not_loaded"},
      {"each region a unit can have", ControlText("JP", 0, 32), 32, ExitStatus::kSuccess, "checked"},
      {"US", ControlText("US", 0, 32), 32, ExitStatus::kSuccess, "checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandRig rig;
    rig.files.PutAt(InDir(kControlFileName), std::vector<std::uint8_t>(c.control.begin(), c.control.end()));
    if (c.image_blocks == 0) {
      rig.files.RemoveAt(InDir(kFirmwareFileName));
    } else {
      rig.files.PutAt(InDir(kFirmwareFileName), SampleImage(c.image_blocks));
    }
    EXPECT_EQ(rig.Run({"--dir", CommandRig::kDir, "--check"}).exit_status, ToInt(c.status));
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check", "--json"});
    EXPECT_EQ(r.exit_status, ToInt(c.status));
    EXPECT_EQ(nlohmann::json::parse(r.out_lines.at(0))["outcome"], c.outcome);
    EXPECT_EQ(rig.ports.opens(), 0u);
  }
}

TEST(UpdateCommandTest, CheckAsJsonCarriesThePlan) {
  CommandRig rig;
  rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 8, 10));
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check", "--json"});
  ASSERT_EQ(r.out_lines.size(), 1u) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out_lines[0]);
  EXPECT_EQ(j["outcome"], "checked");
  EXPECT_EQ(j["image_size"], 32768);
  EXPECT_EQ(j["image_sha256"], FormatHexBytes(cli::native::Sha256(SampleImage()), HexCase::kLower));
  EXPECT_EQ(j["plan"]["blocks_sent"], 2);
  EXPECT_EQ(j["plan"]["expected_duration_ms"], 5510);
}

class TempFile {
 public:
  explicit TempFile(const std::string& suffix = {})
      : path_(std::filesystem::temp_directory_path() /
              ("vlx_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix)) {}
  ~TempFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }
  std::string Read() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

TEST(UpdateCommandTest, TraceHoldsEveryFrameSentAndReceived) {
  CommandRig rig;
  rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 8, 10));
  TempFile trace;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--trace", trace.path()});
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string log = trace.Read();
  std::size_t tx = 0;
  for (std::size_t at = log.find("  TX "); at != std::string::npos; at = log.find("  TX ", at + 1)) ++tx;
  EXPECT_EQ(tx, 12u) << log;  // the serial number request and the eleven requests of the run
  EXPECT_NE(log.find("TX     7  01 EF 00 00 00 F0 00"), std::string::npos) << log;
  EXPECT_NE(log.find("TX  1038  01 9D 02 07 04 01 DA 08 00 04"), std::string::npos) << log;
}

TEST(UpdateCommandTest, TraceFileThatCannotBeWrittenStopsBeforeAnything) {
  CommandRig rig;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--trace", "/nonexistent-folder/x/trace.txt"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kUsage));
  EXPECT_NE(r.err.find("trace"), std::string::npos);
  EXPECT_EQ(rig.ports.opens(), 0u);
  EXPECT_TRUE(r.out.empty());
}

#if !defined(_WIN32)
// A link planted where the trace is to go is not followed: its target keeps what it held.
TEST(UpdateCommandTest, TraceRefusesALinkPlantedAtItsPath) {
  TempFile target("_target");
  TempFile trace;
  std::ofstream(target.path()) << "precious";
  std::filesystem::create_symlink(target.path(), trace.path());
  CommandRig rig;
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--trace", trace.path()});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kUsage));
  EXPECT_NE(r.err.find(BuiltInText(kStrTraceCannotOpen)), std::string::npos) << r.err;
  EXPECT_EQ(target.Read(), "precious");
  EXPECT_EQ(rig.ports.opens(), 0u);
}
#endif

// A file the platform refuses for its path or its size is named, with the reason, on
// standard error; the system's own message stays as it is.
TEST(UpdateCommandTest, FilesRefusedForTheirPathOrSizeAreNamedWithTheReason) {
  {
    CommandRig rig;
    rig.files.FailAt(InDir(kControlFileName), FileReadStatus::kPathTooLong);
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check"});
    EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kBadControlFile));
    EXPECT_EQ(r.err, "vlx880gw-update: " + InDirText(kControlFileName) + ": " + BuiltInText(kStrFilePathTooLong) + "\n");
  }
  {
    CommandRig rig;
    rig.files.FailAt(InDir(kFirmwareFileName), FileReadStatus::kTooLarge, 4294967296u);
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--check"});
    EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kImageNotLoaded));
    EXPECT_EQ(r.err, "vlx880gw-update: " + InDirText(kFirmwareFileName) + " (4294967296 > 16777216): " +
                         BuiltInText(kStrFileTooLarge) + "\n");
  }
  {
    CommandRig rig;
    rig.files.FailAt(ProgramFilePath(kProgramFolder, u"VLX880GW_Ostrevin.dll"), FileReadStatus::kTooLarge,
                   2000000000u);
    rig.ports.SetMarkedPorts({});
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir});
    EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kNoUnit));
    EXPECT_EQ(r.out_lines.back(), "  VLX880GWをUSB接続して下さい。");
    EXPECT_NE(r.err.find("VLX880GW_Ostrevin.dll (2000000000 > "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(BuiltInText(kStrLibraryTooLarge)), std::string::npos)
        << r.err;
  }
}

// Every file that stops a run or a check is named on standard error with the path used.
TEST(UpdateCommandTest, EveryFileThatStopsARunIsNamedWithThePathUsed) {
  struct Case {
    const char* what;
    std::function<void(CommandRig&)> arrange;
    std::vector<std::string> args;
    ExitStatus status;
    std::u16string_view file;  // named with the folder, joined as the system joins paths
    std::string detail;        // in brackets after the path
    std::uint32_t problem;     // the string that says what is wrong
  };
  const std::vector<Case> cases{
      {"control file missing", [](CommandRig& rig) { rig.files.RemoveAt(InDir(kControlFileName)); }, {},
       ExitStatus::kBadControlFile, kControlFileName, "", kStrFileCannotOpen},
      {"control file unreadable",
       [](CommandRig& rig) { rig.files.FailAt(InDir(kControlFileName), FileReadStatus::kReadError); }, {"--check"},
       ExitStatus::kBadControlFile, kControlFileName, "", kStrFileReadFailed},
      {"range beyond the sums",
       [](CommandRig& rig) { rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 0, 33)); }, {},
       ExitStatus::kBadBlockRange, kControlFileName, " (0 - 33)", kStrBlockRangeOutside},
      {"range beyond the sums, checked",
       [](CommandRig& rig) { rig.files.PutAt(InDir(kControlFileName), ControlText("EU", 0, 33)); }, {"--check"},
       ExitStatus::kBadBlockRange, kControlFileName, " (0 - 33)", kStrBlockRangeOutside},
      {"image missing", [](CommandRig& rig) { rig.files.RemoveAt(InDir(kFirmwareFileName)); }, {},
       ExitStatus::kImageNotLoaded, kFirmwareFileName, "", kStrImageNotUsable},
      {"image missing, checked", [](CommandRig& rig) { rig.files.RemoveAt(InDir(kFirmwareFileName)); },
       {"--check"}, ExitStatus::kImageNotLoaded, kFirmwareFileName, "", kStrFileCannotOpen},
      {"control file huge",
       [](CommandRig& rig) { rig.files.PutAt(InDir(kControlFileName), std::string(kMaxControlFileSize + 1, '#')); },
       {"--check"}, ExitStatus::kBadControlFile, kControlFileName, " (65537 > 65536)", kStrFileTooLarge},
      {"control file in use",
       [](CommandRig& rig) { rig.files.FailAt(InDir(kControlFileName), FileReadStatus::kInUse); }, {},
       ExitStatus::kBadControlFile, kControlFileName, "", kStrFileInUse},
      {"image in use", [](CommandRig& rig) { rig.files.FailAt(InDir(kFirmwareFileName), FileReadStatus::kInUse); },
       {}, ExitStatus::kImageNotLoaded, kFirmwareFileName, "", kStrFileInUse},
      {"image in use, checked",
       [](CommandRig& rig) { rig.files.FailAt(InDir(kFirmwareFileName), FileReadStatus::kInUse); }, {"--check"},
       ExitStatus::kImageNotLoaded, kFirmwareFileName, "", kStrFileInUse},
      {"image short, checked",
       [](CommandRig& rig) { rig.files.PutAt(InDir(kFirmwareFileName), SampleImage(31)); }, {"--check"},
       ExitStatus::kImageTooShort, kFirmwareFileName, " (31744 bytes)", kStrImageTooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool json : {false, true}) {
      CommandRig rig;
      c.arrange(rig);
      std::vector<std::string> args{"--dir", CommandRig::kDir};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (json) args.emplace_back("--json");
      const CommandResult r = rig.Run(args);
      EXPECT_EQ(r.exit_status, ToInt(c.status));
      const std::string expected =
          "vlx880gw-update: " + InDirText(c.file) + c.detail + ": " + BuiltInText(c.problem) + "\n";
      EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    }
  }
}

TEST(UpdateCommandTest, DamagedResourceLibraryLeavesTheBuiltInTexts) {
  CommandRig rig;
  rig.files.Put(u"VLX880GW_Ostrevin.dll", "MZ not really");
  rig.ports.SetMarkedPorts({});
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kNoUnit));
  EXPECT_EQ(r.out_lines.back(), "  VLX880GWをUSB接続して下さい。");
}

TEST(UpdateCommandTest, SecondRunWritesTheOtherBank) {
  // One process carries one run; the unit keeps its boot flag, so a second invocation writes
  // image blocks 0 to 3 into flash blocks 4 to 7.
  CommandRig rig;
  ASSERT_EQ(rig.Run({"--dir", CommandRig::kDir}).exit_status, 0);
  ASSERT_NE(rig.unit.rf_module().boot_flag(), 0);
  ASSERT_EQ(rig.Run({"--dir", CommandRig::kDir}).exit_status, 0);
  const std::vector<std::uint8_t> image = SampleImage();
  for (std::size_t block = 0; block < 4; ++block) {
    const auto flash = rig.unit.rf_module().Block(block + 4);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), image.begin() + static_cast<std::ptrdiff_t>(block * 1024)))
        << "flash block " << block + 4;
  }
}

}  // namespace
}  // namespace vlx::cli_test
