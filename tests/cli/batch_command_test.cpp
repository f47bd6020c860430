// The batch mode of vlx880gw-update (--all, several --port) in one process against a rack of
// simulated units: one result line or JSON object per unit as it finishes, the summary last,
// and the exit status that says whether every unit succeeded. Runs under ThreadSanitizer with
// the other in-process tests.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/traceability.h"
#include "cli/batch_progress.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/update_command.h"
#include "cli/native_platform.h"
#include "link/clock.h"
#include "support/cli_rig.h"
#include "tests/cli/support/command_line.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/unit_rack.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"
#include "sim/fault_plan.h"
#include "history/history_store.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"

namespace vlx::cli_test {
namespace {

class BatchRig {
 public:
  explicit BatchRig(std::size_t units) : rack(clock, units) {
    const std::u16string dir = cli::native::Utf8ToUtf16(CommandRig::kDir);
    files.PutAt(ProgramFilePath(dir, kControlFileName), ControlText("EU", 0, 32));
    files.PutAt(ProgramFilePath(dir, kFirmwareFileName), SampleImage());
  }

  CommandResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", CommandRig::kDir});
    CommandResult result;
    const cli::ParsedCommandLine parsed = Parse(args);
    std::ostringstream out;
    std::ostringstream err;
    if (!parsed.run) {
      result.exit_status = parsed.exit_status;
      err << parsed.err;
    } else {
      cli::CommandEnvironment env{files, clock, out, err, cli::ProgressRenderer::Mode::kPlain,
                                  [this]() -> PortLibrary& { return rack.ports; }};
      env.device_identity = device_identity;
      env.history_path = history_path;
      env.history_origin = {"line-3", "operator", "", "", false};
      env.unix_ms = [] { return std::int64_t{1797537481123}; };
      result.exit_status = cli::RunCommand(parsed.options, env);
    }
    result.out = out.str();
    result.err = err.str();
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) result.out_lines.push_back(line);
    return result;
  }

  FakeClock clock;
  test::MemoryProgramFiles files{kProgramFolder};
  test::UnitRack rack;
  cli::DeviceIdentityLookup device_identity;
  std::string history_path;  // the default history file; empty: none
};

std::u16string InDir(std::u16string_view name) {
  return ProgramFilePath(cli::native::Utf8ToUtf16(CommandRig::kDir), name);
}

// The result line of `device`, or empty.
std::string LineOf(const CommandResult& result, const std::string& device) {
  for (const std::string& line : result.out_lines) {
    if (line.starts_with(device + " ") || line.starts_with(device + ":")) return line;
  }
  return {};
}

TEST(BatchCommand, AllUpdatesEveryUnitFoundAndEndsWithTheSummary) {
  BatchRig rig(4);
  const CommandResult result = rig.Run({"--all"});

  EXPECT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(result.out_lines.size(), 6u) << result.out;  // title, four units, summary
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string line = LineOf(result, test::UnitRack::DeviceOf(i));
    EXPECT_NE(line.find("(serial 4001234" + std::to_string(5 + i) + ", EU): 成功: "), std::string::npos) << line;
    EXPECT_EQ(rig.rack.unit(i).rf_module().swaps(), 1u);
  }
  EXPECT_EQ(result.out_lines.back(), "4台: 成功4台、失敗0台、スキップ0台");
  // Plain progress lines on standard error, one per unit at least, and no terminal control.
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
  EXPECT_NE(result.err.find(test::UnitRack::DeviceOf(3) + "  40012348 EU  succeeded"), std::string::npos)
      << result.err;
}

// A unit that fails, refuses, is of another region or is held elsewhere ends alone: the
// others are updated, each ends with its own line, and the batch says "some failed".
TEST(BatchCommand, EachUnitEndsWithItsOwnResultAndTheBatchSaysSomeFailed) {
  BatchRig rig(4);
  rig.rack.unit(1).base_unit().SetRegionCode(3);  // US
  ASSERT_TRUE(rig.rack.AddFault(2, "verify:block=9:status=0x15"));
  rig.rack.unit_ports(3).SetOpenResult(test::UnitRack::PortOf(3), PortResult::Failed(PortFailure::kBusy, EBUSY));
  const CommandResult result = rig.Run({"--all"});

  EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kSomeFailed));
  EXPECT_NE(LineOf(result, "sim:1").find(": 成功: "), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:2").find("(serial 30012346, US): スキップ: "), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:3").find("(serial 40012347, EU): 失敗: "), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:3").find("(code=-24)"), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:4").find("sim:4: 失敗: "), std::string::npos) << result.out;
  EXPECT_EQ(result.out_lines.back(), "4台: 成功1台、失敗2台、スキップ1台");
  // The busy port's reason, naming its device.
  EXPECT_NE(result.err.find("sim:4: オープンに失敗しました: 別のプログラムが使用中です"), std::string::npos) << result.err;
  EXPECT_EQ(rig.rack.unit(0).rf_module().swaps(), 1u);
}

TEST(BatchCommand, JsonGivesOneObjectPerUnitThenTheSummary) {
  BatchRig rig(3);
  rig.rack.unit(2).base_unit().SetRegionCode(1);  // JP
  const CommandResult result = rig.Run({"--port", "sim:3", "--port", "sim:1", "--json"});

  EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kSomeFailed));
  ASSERT_EQ(result.out_lines.size(), 3u) << result.out;
  std::vector<nlohmann::json> objects;
  for (const std::string& line : result.out_lines) objects.push_back(nlohmann::json::parse(line));
  // Units in the order they finish; each names its place among the ports given.
  std::sort(objects.begin(), objects.end() - 1,
            [](const nlohmann::json& a, const nlohmann::json& b) { return a["unit"] < b["unit"]; });
  EXPECT_EQ(objects[0]["type"], "unit");
  EXPECT_EQ(objects[0]["device"], "sim:3");
  EXPECT_EQ(objects[0]["outcome"], "wrong_region");
  EXPECT_EQ(objects[0]["exit_status"], 9);
  EXPECT_EQ(objects[0]["region"], "JP");
  EXPECT_EQ(objects[0]["serial_number"], 0x10012347);
  EXPECT_EQ(objects[1]["device"], "sim:1");
  EXPECT_EQ(objects[1]["outcome"], "succeeded");
  EXPECT_EQ(objects[1]["code"], 7);
  EXPECT_EQ(objects[1]["blocks_verified"], 32);
  const nlohmann::json& summary = objects[2];
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["outcome"], "some_failed");
  EXPECT_EQ(summary["exit_status"], 13);
  EXPECT_EQ(summary["units"], 2);
  EXPECT_EQ(summary["succeeded"], 1);
  EXPECT_EQ(summary["skipped"], 1);
  EXPECT_EQ(summary["failed"], 0);
  // The unit on sim:2 was not named and is left alone.
  EXPECT_TRUE(rig.rack.unit_ports(1).Writes().empty());
}

TEST(BatchCommand, WhatEndsTheBatchBeforeAnyUnitKeepsTheSingleRunsStatus) {
  {
    BatchRig rig(0);
    const CommandResult result = rig.Run({"--all", "--json"});
    EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kNoUnit));
    ASSERT_EQ(result.out_lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(result.out_lines[0])["outcome"], "no_unit");
  }
  {
    BatchRig rig(2);
    rig.files.RemoveAt(ProgramFilePath(cli::native::Utf8ToUtf16(CommandRig::kDir), kFirmwareFileName));
    const CommandResult result = rig.Run({"--all"});
    EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kImageNotLoaded));
    // The image is looked at before any port: no unit was touched.
    EXPECT_EQ(rig.rack.unit_ports(0).opens(), 0u);
    EXPECT_EQ(rig.rack.unit_ports(1).opens(), 0u);
  }
}

// A batch that cannot read its control file says which file and why, as a single run does.
TEST(BatchCommand, AControlFileThatCannotBeReadIsNamedWithTheReason) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--all"}, std::vector<std::string>{"--port", "sim:1", "--port", "sim:2"}}) {
    BatchRig rig(2);
    rig.files.RemoveAt(InDir(kControlFileName));
    const CommandResult result = rig.Run(args);
    EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kBadControlFile));
    EXPECT_EQ(result.err, "vlx880gw-update: " + cli::native::Utf16ToUtf8(InDir(kControlFileName)) + ": " +
                              BuiltInText(kStrFileCannotOpen) + "\n");
    EXPECT_EQ(rig.rack.unit_ports(0).opens(), 0u);
  }
}

// A unit's object carries every field of a single run's report, with the same types, and a
// failed unit's code is explained on standard error as a single run explains it.
TEST(BatchCommand, AUnitsReportHasTheSingleRunsFields) {
  CommandRig single;
  single.unit.base_unit().SetSerialNumber(0x40012345);
  const nlohmann::json alone = nlohmann::json::parse(single.Run({"--dir", CommandRig::kDir, "--json"}).out_lines.at(0));

  BatchRig rig(2);
  sim::FaultParseResult fault = sim::ParseFault("verify:block=8:status=0x15");
  ASSERT_TRUE(fault.fault);
  rig.rack.unit(1).faults().Add(*fault.fault);
  const CommandResult result = rig.Run({"--all", "--json"});
  ASSERT_EQ(result.out_lines.size(), 3u) << result.out;
  for (std::size_t i = 0; i < 2; ++i) {
    const nlohmann::json unit = nlohmann::json::parse(result.out_lines[i]);
    for (const auto& [key, value] : alone.items()) {
      ASSERT_TRUE(unit.contains(key)) << key;
      if (value.is_number()) {
        EXPECT_TRUE(unit[key].is_number() || unit[key].is_null()) << key;
      } else if (!value.is_null() && !unit[key].is_null()) {
        EXPECT_EQ(unit[key].type(), value.type()) << key;
      }
    }
    EXPECT_TRUE(unit["serial_number"].is_number());
    EXPECT_EQ(unit["image_sha256"], cli::Sha256Text(SampleImage()));
    EXPECT_EQ(unit["title"], "Model A");
    if (unit["outcome"] == "update_failed") {
      EXPECT_EQ(unit["code"], -24);
      EXPECT_TRUE(unit["code_meaning"].is_string());
      EXPECT_TRUE(unit["code_advice"].is_string());
    }
  }

  const CommandResult text = rig.Run({"--all"});
  const std::string device = test::UnitRack::DeviceOf(1);
  EXPECT_NE(text.err.find("vlx880gw-update: " + device + ": code -24: " + BuiltInText(kStrCodeStatusNak)),
            std::string::npos)
      << text.err;
}

// The same device named twice, or through another path to it, is one unit: a single run.
TEST(BatchCommand, TwoSpellingsOfOneDeviceAreOneUnit) {
  BatchRig rig(2);
  rig.device_identity = [](const std::string& device) -> std::optional<std::string> {
    return device == "/dev/serial/by-id/unit-1" ? "sim:1" : device;
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--port", "sim:1", "--port", "sim:1"},
        std::vector<std::string>{"--port", "sim:1", "--port", "/dev/serial/by-id/unit-1"}}) {
    const CommandResult result = rig.Run(args);
    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(result.out_lines.back().find("台: 成功"), std::string::npos) << "a batch of one";
  }
}

TEST(BatchCommandLine, RefusesWhatABatchCannotDo) {
  BatchRig rig(2);
  EXPECT_EQ(rig.Run({"--all", "--port", "sim:1"}).exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_EQ(rig.Run({"--all", "--trace", "/tmp/t"}).exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_EQ(rig.Run({"--port", "sim:1", "--port", ""}).exit_status, ToInt(cli::ExitStatus::kUsage));
  // One --port stays the single run, with its own report.
  const CommandResult single = rig.Run({"--port", "sim:2"});
  EXPECT_EQ(single.exit_status, 0);
  EXPECT_EQ(single.out_lines.back().find("台: 成功"), std::string::npos);
}

TEST(BatchProgressText, TerminalRedrawsTheBlockInPlaceAndPlainWritesOnlyChanges) {
  std::vector<cli::UnitLine> units{{"sim:1", 0x40012345u, "EU", "updating", 42}, {"sim:2", {}, "", "identifying", 0}};
  cli::BatchProgress terminal(cli::ProgressRenderer::Mode::kTerminal);
  const std::string first = terminal.Update(units);
  EXPECT_EQ(first,
            "sim:1                     40012345 EU  updating     [########------------]  42%\n"
            "sim:2                     --------     identifying  [--------------------]   0%\n");
  EXPECT_EQ(terminal.Update(units), "") << "nothing changed";
  units[0].percent = 43;
  const std::string second = terminal.Update(units);
  EXPECT_TRUE(second.starts_with("\r\x1b[2A\x1b[J")) << "the old block is taken off first";
  EXPECT_EQ(terminal.Clear(), "\r\x1b[2A\x1b[J");
  EXPECT_EQ(terminal.Clear(), "") << "nothing left to take off";

  cli::BatchProgress plain(cli::ProgressRenderer::Mode::kPlain);
  EXPECT_EQ(plain.Update(units),
            "sim:1  40012345 EU  updating     [########------------]  43%\n"
            "sim:2  --------     identifying  [--------------------]   0%\n");
  EXPECT_EQ(plain.Update(units), "") << "a second look with no change writes nothing";
  units[0].percent = 49;  // same tenth
  EXPECT_EQ(plain.Update(units), "");
  units[1].step = "updating";
  EXPECT_EQ(plain.Update(units), "sim:2  --------     updating     [--------------------]   0%\n");
}

// Fifty units on a 24-row terminal: the block never grows taller than the terminal, so no
// redraw scrolls a copy into the scrollback; it shows a summary and the units still running
// or failed.
TEST(BatchProgressText, ABlockTallerThanTheTerminalIsASummaryAndTheUnitsStillAtWork) {
  std::vector<cli::UnitLine> units;
  for (int i = 0; i < 50; ++i) {
    cli::UnitLine line{"sim:" + std::to_string(i + 1), {}, "", "updating", 50};
    if (i < 40) line = {"sim:" + std::to_string(i + 1), {}, "", "succeeded", 100, cli::UnitLine::State::kSettled};
    if (i == 3) line = {"sim:4", {}, "", "failed", 30, cli::UnitLine::State::kFailed};
    units.push_back(line);
  }
  cli::BatchProgress progress(cli::ProgressRenderer::Mode::kTerminal, 24);
  const std::string first = progress.Update(units);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 12);  // the summary, one failed, ten running
  EXPECT_TRUE(first.starts_with("50 units: 10 running, 1 failed, 39 done\n")) << first;
  EXPECT_NE(first.find("sim:4 "), std::string::npos);
  EXPECT_EQ(first.find("sim:1 "), std::string::npos) << "a unit that is done is not shown";

  for (cli::UnitLine& unit : units) unit.state = cli::UnitLine::State::kRunning;
  const std::string second = progress.Update(units);
  EXPECT_TRUE(second.starts_with("\r\x1b[12A\x1b[J")) << "the old block is taken off";
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 23) << "one row is left for the cursor";
  EXPECT_NE(second.find("(28 not shown)"), std::string::npos) << second.substr(0, 80);
}

// A terminal narrower than a unit's line: each line is cut one column short of its width, so
// that none wraps into a second row the redraw would not take off again.
TEST(BatchProgressText, NoLineIsWiderThanTheTerminal) {
  const std::vector<cli::UnitLine> units{{"/dev/serial/by-id/usb-vlx880gw-0001", 0x40012345u, "EU", "updating", 42},
                                         {"sim:2", {}, "", "identifying", 0}};
  cli::BatchProgress progress(cli::ProgressRenderer::Mode::kTerminal, 24, 40);
  const std::string first = progress.Update(units);
  EXPECT_EQ(first,
            "...-id/usb-vlx880gw-0001  40012345 EU  \n"
            "sim:2                     --------     \n");
  EXPECT_TRUE(progress.Update(units).empty()) << "nothing changed";
  cli::BatchProgress wide(cli::ProgressRenderer::Mode::kTerminal, 24, 200);
  EXPECT_TRUE(wide.Update(units).starts_with(first.substr(0, 39) + "updating     [########------------]  42%\n"));
}

// Every unit of a batch leaves one record in the history, with its own outcome, whatever the
// others did; --no-history leaves none, not even a file.
TEST(BatchCommand, EveryUnitAppendsOneRecordToTheHistory) {
  test::TempFolder folder;
  BatchRig rig(3);
  rig.history_path = folder.Join("default.sqlite3");
  rig.rack.unit(1).base_unit().SetRegionCode(3);  // US
  ASSERT_TRUE(rig.rack.AddFault(2, "verify:block=9:status=0x15"));

  ASSERT_EQ(rig.Run({"--all", "--no-history"}).exit_status, ToInt(cli::ExitStatus::kSomeFailed));
  EXPECT_FALSE(std::filesystem::exists(rig.history_path));

  const CommandResult result = rig.Run({"--all"});
  EXPECT_EQ(result.exit_status, ToInt(cli::ExitStatus::kSomeFailed));
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistoryStore store(rig.history_path, *texts);
  std::string problem;
  std::vector<HistoryRecord> records = store.List({}, problem);
  ASSERT_EQ(records.size(), 3u) << problem << result.err;
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.device < b.device; });
  const char* outcomes[] = {"succeeded", "wrong_region", "update_failed"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].device, test::UnitRack::DeviceOf(i));
    EXPECT_EQ(records[i].outcome, outcomes[i]);
    EXPECT_EQ(records[i].host, "line-3");
    EXPECT_EQ(records[i].program, "vlx880gw-update");
    EXPECT_EQ(records[i].time_utc, "2026-12-17T19:58:01.123Z");
    EXPECT_EQ(records[i].end_block, 32);
    EXPECT_TRUE(records[i].image_sha256.has_value()) << "the batch read the whole image once";
  }
  EXPECT_EQ(records[0].blocks_verified, 32);
  EXPECT_TRUE(records[2].code.has_value() && *records[2].code < 0);
  EXPECT_FALSE(records[1].code.has_value());
}

}  // namespace
}  // namespace vlx::cli_test
