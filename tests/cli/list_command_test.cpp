// --list and --identify in one process against the simulated unit: what each shows of the
// units found, that --list sends nothing and --identify only the serial number request, and
// the exit statuses.
#include "cli/list_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/native_platform.h"
#include "sim/fault_plan.h"
#include "support/cli_rig.h"
#include "update/control_file.h"
#include "update/string_ids.h"

namespace vlx::cli_test {
namespace {

using cli::ExitStatus;
using cli::ToInt;

// The rig's units carry USB details only on port 3.
void GiveUsbDetails(CommandRig& rig, std::vector<std::string>* asked = nullptr) {
  rig.usb_details = [asked](std::string_view device) {
    if (asked != nullptr) asked->emplace_back(device);
    return device == "sim:3" ? cli::UsbDetails{"A1B2\x1b[2J", "1-1.4"} : cli::UsbDetails{};
  };
}

TEST(ListCommand, ListsEveryCandidateWithItsDetailsAndSendsNothing) {
  CommandRig rig;
  rig.ports.SetMarkedPorts({3, 5});
  rig.ports.FailOpen(2, PortResult::Failed(PortFailure::kBusy, EBUSY));  // port 5's test-open
  rig.holders = [](std::string_view) { return std::vector<cli::native::PortHolder>{{321, "screen"}}; };
  std::vector<std::string> asked;
  GiveUsbDetails(rig, &asked);

  const CommandResult text = rig.Run({"--list"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  EXPECT_EQ(asked, (std::vector<std::string>{"sim:3", "sim:5"}));
  ASSERT_EQ(text.out_lines.size(), 4u) << text.out;
  // A serial number from the device never reaches the terminal as a control.
  EXPECT_EQ(text.out_lines[0], "sim:3  port 3  USB serial A1B2\xEF\xBF\xBD[2J  bus 1-1.4  開けます");
  EXPECT_EQ(text.out_lines[1], "sim:5  port 5  USB serial -  bus -  開けません: 別のプログラムが使用中です (" +
                                   std::string(cli::native::kSystemErrorName) + " " + std::to_string(EBUSY) +
                                   ": " + cli::native::SystemErrorText(EBUSY) + ")");
  EXPECT_EQ(text.out_lines[2], "  ポートは別のプログラムが使用中です。そのプログラムを終了してからやり直して下さい。");
  EXPECT_EQ(text.out_lines[3], "  held by pid 321 (screen)");
  EXPECT_EQ(rig.unit.sessions(), 0u) << "a frame was sent";
  EXPECT_EQ(rig.ports.open_ports(), 0u);

  rig.ports.FailOpen(4, PortResult::Failed(PortFailure::kBusy, EBUSY));
  const CommandResult json = rig.Run({"--list", "--json"});
  const nlohmann::json j = nlohmann::json::parse(json.out_lines.at(0));
  EXPECT_EQ(j["outcome"], "listed");
  ASSERT_EQ(j["units"].size(), 2u);
  EXPECT_EQ(j["units"][0]["device"], "sim:3");
  EXPECT_EQ(j["units"][0]["port"], 3);
  EXPECT_EQ(j["units"][0]["usb_serial"], "A1B2\x1b[2J");
  EXPECT_EQ(j["units"][0]["bus_path"], "1-1.4");
  EXPECT_TRUE(j["units"][0]["opened"].get<bool>());
  EXPECT_FALSE(j["units"][0].contains("serial_number"));
  EXPECT_FALSE(j["units"][1]["opened"].get<bool>());
  EXPECT_TRUE(j["units"][1]["usb_serial"].is_null());
  EXPECT_EQ(j["units"][1]["error"]["reason"], "in use by another program");
  EXPECT_EQ(j["units"][1]["held_by"][0]["pid"], 321);
  EXPECT_EQ(rig.unit.sessions(), 0u);
}

// Every device named with --port is listed, not only one of them, and no search is made; two
// spellings of one device are listed once.
TEST(ListCommand, ListsEveryNamedDeviceOnceWithoutASearch) {
  CommandRig rig;
  rig.ports.SetMarkedPorts({3, 5});  // where the simulated units are; no search is made
  rig.device_identity = [](const std::string& device) -> std::optional<std::string> {
    return device == "/dev/serial/by-id/unit-3" ? "sim:3" : device;
  };
  const CommandResult r = rig.Run({"--list", "--port", "sim:3", "--port", "sim:5", "--port", "/dev/serial/by-id/unit-3"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  ASSERT_EQ(r.out_lines.size(), 2u) << r.out;
  EXPECT_TRUE(r.out_lines[0].starts_with("sim:3  USB serial")) << r.out_lines[0];
  EXPECT_TRUE(r.out_lines[1].starts_with("sim:5  USB serial")) << r.out_lines[1];
}

// Units whose device the search's port table cannot number are listed by their device.
TEST(ListCommand, UnitsBeyondTheSearchsTableAreListedToo) {
  CommandRig rig;
  rig.ports.SetMarkedPorts({3});
  rig.devices_beyond_search = [] { return std::vector<std::string>{"sim:5"}; };
  const CommandResult r = rig.Run({"--list"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  ASSERT_GE(r.out_lines.size(), 2u) << r.out;
  EXPECT_TRUE(r.out_lines[0].starts_with("sim:3  port 3")) << r.out_lines[0];
  EXPECT_TRUE(r.out_lines[1].starts_with("sim:5  USB serial")) << r.out_lines[1];
}

// A list that could not be written is no success, as for a run.
TEST(ListCommand, AReportThatCannotBeWrittenEndsWithStatus2) {
  for (const char* command : {"--list", "--identify"}) {
    CommandRig rig;
    rig.out_fails = true;
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir, command});
    EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kUsage)) << command;
    EXPECT_EQ(r.err, "vlx880gw-update: " + BuiltInText(kStrReportLost) + "\n") << command;
  }
}

TEST(ListCommand, NothingFoundIsNoUnit) {
  CommandRig rig;
  rig.ports.SetMarkedPorts({});
  const CommandResult r = rig.Run({"--list"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kNoUnit));
  EXPECT_EQ(r.out, "VLX880GWは見つかりませんでした。\n");
  EXPECT_EQ(nlohmann::json::parse(rig.Run({"--list", "--json"}).out_lines.at(0))["units"], nlohmann::json::array());
}

TEST(ListCommand, IdentifyReadsEachSerialNumberAndComparesTheRegion) {
  struct Case {
    const char* what;
    std::uint32_t serial;
    bool refuse_second;   // a second candidate that cannot be opened
    ExitStatus status;
    const char* line;
  };
  for (const Case& c : {
           Case{"fits", 0x40012345, false, ExitStatus::kSuccess,
                "  シリアル番号40012345、地域EU: アップデートフォルダーの地域EUに合っています"},
           Case{"another region", 0x30000007, false, ExitStatus::kWrongRegion,
                "  シリアル番号30000007、地域US: アップデートフォルダーの地域EUに合っていません"},
           Case{"fits, beside one that cannot be opened", 0x40012345, true, ExitStatus::kOpenFailed,
                "  シリアル番号40012345、地域EU: アップデートフォルダーの地域EUに合っています"},
       }) {
    SCOPED_TRACE(c.what);
    CommandRig rig;
    rig.unit.base_unit().SetSerialNumber(c.serial);
    if (c.refuse_second) {
      rig.ports.SetMarkedPorts({3, 5});
      rig.ports.FailOpen(2, PortResult::Failed(PortFailure::kNoPermission, EACCES));
    }
    const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--identify"});
    EXPECT_EQ(r.exit_status, ToInt(c.status)) << r.out << r.err;
    ASSERT_GE(r.out_lines.size(), 2u) << r.out;
    EXPECT_EQ(r.out_lines[1], c.line);
    EXPECT_EQ(rig.unit.sessions(), 1u) << "the serial number request only";
    EXPECT_EQ(rig.ports.open_ports(), 0u);
  }

  CommandRig rig;
  rig.unit.base_unit().SetSerialNumber(0x30000007);
  const nlohmann::json j =
      nlohmann::json::parse(rig.Run({"--dir", CommandRig::kDir, "--identify", "--json"}).out_lines.at(0));
  EXPECT_EQ(j["outcome"], "identified");
  EXPECT_EQ(j["exit_status"], ToInt(ExitStatus::kWrongRegion));
  EXPECT_EQ(j["expected_region"], "EU");
  EXPECT_EQ(j["units"][0]["serial_number"], 0x30000007);
  EXPECT_EQ(j["units"][0]["region"], "US");
  EXPECT_EQ(j["units"][0]["region_fits"], false);
}

TEST(ListCommand, IdentifyNeedsTheControlFileAndSaysWhereItLooked) {
  CommandRig rig;
  const std::u16string control = ProgramFilePath(cli::native::Utf8ToUtf16(CommandRig::kDir), kControlFileName);
  rig.files.RemoveAt(control);
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--identify"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kBadControlFile));
  // Where it looked, what is wrong there, and the run's own message; no line that says no unit was found.
  EXPECT_EQ(r.err, "vlx880gw-update: " + cli::native::Utf16ToUtf8(control) + ": " +
                       BuiltInText(kStrFileCannotOpen) + "\n");
  EXPECT_EQ(r.out_lines, std::vector<std::string>{"[RFモジュール ファームウェアアップデート] 制御ファイルが異常です。"});
  EXPECT_EQ(rig.ports.opens(), 0u);
}

TEST(ListCommand, IdentifyOfAUnitThatGivesNoSerialNumber) {
  CommandRig rig;
  sim::FaultParseResult parsed = sim::ParseFault("serial:no-answer");
  ASSERT_TRUE(parsed.fault);
  rig.unit.faults().Add(*parsed.fault);
  const CommandResult r = rig.Run({"--dir", CommandRig::kDir, "--identify"});
  EXPECT_EQ(r.exit_status, ToInt(ExitStatus::kNoSerialNumber));
  ASSERT_EQ(r.out_lines.size(), 2u) << r.out;
  EXPECT_EQ(r.out_lines[1].rfind("  シリアル番号を返しませんでした", 0), 0u) << r.out_lines[1];
}

TEST(ListCommand, ListAndIdentifyExcludeCheckAndEachOther) {
  CommandRig rig;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list", "--check"},
                                               std::vector<std::string>{"--identify", "--check"},
                                               std::vector<std::string>{"--list", "--identify"}}) {
    EXPECT_EQ(rig.Run(args).exit_status, ToInt(ExitStatus::kUsage));
  }
}

}  // namespace
}  // namespace vlx::cli_test
