// The batch mode of vlx880gw-update (--all, several --port) in one process against a rack of
// simulated units: one result line or JSON object per unit as it finishes, the summary last,
// and the exit status that says whether every unit succeeded. Runs under ThreadSanitizer with
// the other in-process tests.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_progress.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/update_command.h"
#include "cli/native_platform.h"
#include "link/clock.h"
#include "support/cli_rig.h"
#include "tests/common/memory_program_files.h"
#include "tests/common/unit_rack.h"
#include "update/control_file.h"
#include "update/firmware_image.h"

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
    std::vector<const char*> argv{"vlx880gw-update"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    CommandResult result;
    const cli::ParsedCommandLine parsed = cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    std::ostringstream out;
    std::ostringstream err;
    if (!parsed.run) {
      result.exit_status = parsed.exit_status;
      err << parsed.err;
    } else {
      cli::CommandEnvironment env{files, clock, out, err, cli::ProgressRenderer::Mode::kPlain,
                                  [this]() -> PortLibrary& { return rack.ports; }};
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
};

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
    EXPECT_NE(line.find("(serial 4001234" + std::to_string(5 + i) + ", EU): succeeded: "), std::string::npos) << line;
    EXPECT_EQ(rig.rack.unit(i).rf_module().swaps(), 1u);
  }
  EXPECT_EQ(result.out_lines.back(), "4 units: 4 succeeded, 0 failed, 0 skipped");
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
  EXPECT_NE(LineOf(result, "sim:1").find("succeeded"), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:2").find("(serial 30012346, US): skipped: "), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:3").find("(serial 40012347, EU): failed: "), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:3").find("(code=-24)"), std::string::npos) << result.out;
  EXPECT_NE(LineOf(result, "sim:4").find("sim:4: failed: "), std::string::npos) << result.out;
  EXPECT_EQ(result.out_lines.back(), "4 units: 1 succeeded, 2 failed, 1 skipped");
  // The busy port's reason, naming its device.
  EXPECT_NE(result.err.find("sim:4: open failed: "), std::string::npos) << result.err;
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
  EXPECT_EQ(objects[0]["serial_number"], "10012347");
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

TEST(BatchCommandLine, RefusesWhatABatchCannotDo) {
  BatchRig rig(2);
  EXPECT_EQ(rig.Run({"--all", "--port", "sim:1"}).exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_EQ(rig.Run({"--all", "--trace", "/tmp/t"}).exit_status, ToInt(cli::ExitStatus::kUsage));
  EXPECT_EQ(rig.Run({"--port", "sim:1", "--port", ""}).exit_status, ToInt(cli::ExitStatus::kUsage));
  // One --port stays the single run, with its own report.
  const CommandResult single = rig.Run({"--port", "sim:2"});
  EXPECT_EQ(single.exit_status, 0);
  EXPECT_EQ(single.out_lines.back().find("units:"), std::string::npos);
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

}  // namespace
}  // namespace vlx::cli_test
