// vlx880gw-update against vlx880gw-sim on a pseudo-terminal, both the built programs, in real
// time with the line speed emulated: a short range, so each run takes a few seconds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "platform/posix/posix_port_library.h"
#include "tests/e2e/e2e_programs.h"

namespace vlx::e2e {
namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A control file for blocks 8 and 9, and a 32-block image whose blocks all differ.
void WriteSample(const fs::path& dir) {
  WriteFile(dir / "UpDateMng.txt", "#T# E2E\r\n#V# 1.0\r\n#D# EU\r\n#S# 8\r\n#E# 10\r\n");
  std::string image(32 * 1024, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<char>(static_cast<unsigned char>(7 * (i % 1024) + 13 * (i / 1024)));
  }
  WriteFile(dir / "VLX880GW_RF_Firm.bin", image);
}

struct RunResult {
  int update_status = -1;
  std::vector<std::string> out;
  std::string err;
  nlohmann::json transcript;
};

class CliOnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    WriteSample(folder.path());
  }

  // Serves a unit with `sim_args`, runs the updater with `update_args` against it, stops the
  // unit and collects what both left behind.
  RunResult Run(std::vector<std::string> sim_args, std::vector<std::string> update_args) {
    RunResult result;
    const fs::path dir = folder.path();
    std::vector<std::string> sim_argv{kSim, "--region", "EU", "--line-speed", "on", "--transcript",
                                      (dir / "transcript.json").string()};
    sim_argv.insert(sim_argv.end(), sim_args.begin(), sim_args.end());
    ChildProcess sim;
    if (!sim.Start(sim_argv, dir / "sim.out", dir / "sim.err")) {
      ADD_FAILURE() << "cannot start " << kSim;
      return result;
    }
    const std::optional<std::string> device = FirstLine(dir / "sim.out", sim, 10s);
    if (!device) {
      ADD_FAILURE() << "the simulator named no device: " << ReadWholeFile(dir / "sim.err");
      return result;
    }

    // The updater's test build: the line runs at its true speed, the pauses between requests
    // are shorter (none of these tests is about them).
    std::vector<std::string> update_argv{kQuickUpdate, "--dir", dir.string(), "--port", *device};
    update_argv.insert(update_argv.end(), update_args.begin(), update_args.end());
    ChildProcess update;
    if (!update.Start(update_argv, dir / "update.out", dir / "update.err")) {
      ADD_FAILURE() << "cannot start " << kQuickUpdate;
      return result;
    }
    const std::optional<int> status = update.Wait(120s);
    if (!status) ADD_FAILURE() << "vlx880gw-update did not end within two minutes";
    result.update_status = status.value_or(update.Stop());
    EXPECT_EQ(sim.Stop(), 0) << ReadWholeFile(dir / "sim.err");

    result.out = Lines(ReadWholeFile(dir / "update.out"));
    result.err = ReadWholeFile(dir / "update.err");
    const std::string transcript = ReadWholeFile(dir / "transcript.json");
    result.transcript = nlohmann::json::parse(transcript, nullptr, false);
    return result;
  }

  TempFolder folder;
};

TEST_F(CliOnPseudoTerminal, SuccessfulUpdate) {
  const RunResult r = Run({}, {});
  EXPECT_EQ(r.update_status, 0) << r.err;
  EXPECT_EQ(r.out, (std::vector<std::string>{"E2E RFモジュール ファームウェアアップデート(1.0 EU)",
                                             "アップデート中", "アップデート成功"}));
  // Standard error is a file here: plain progress lines, no carriage returns.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_NE(r.err.find("] 100%\n"), std::string::npos) << r.err;

  ASSERT_TRUE(r.transcript.is_object());
  const nlohmann::json& unit = r.transcript["final_state"];
  EXPECT_EQ(unit["closings"], 1);
  EXPECT_EQ(r.transcript["sessions"], 2);  // the identification and the update
  EXPECT_EQ(r.transcript["exchanges"], 12);
  // Both blocks were written and passed their verification on the unit. (Blocks 8 and 9
  // fill no boot bank, so the module refuses the boot swap inside a well-formed answer, which
  // the updater does not judge.)
  int writes = 0;
  int verifies = 0;
  for (const nlohmann::json& entry : r.transcript["transcript"]) {
    const std::string command = entry.value("command", "");
    if (command != "write" && command != "verify") continue;
    EXPECT_TRUE(entry["accepted"].get<bool>()) << entry.dump();
    ++(command == "write" ? writes : verifies);
  }
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(verifies, 2);
}

TEST_F(CliOnPseudoTerminal, VerificationRefusedByTheBaseUnit) {
  const RunResult r = Run({"--fault", "verify:block=8:status=0x15"}, {});
  EXPECT_EQ(r.update_status, 1) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), "アップデート失敗(code=-24)");
  ASSERT_TRUE(r.transcript.is_object());
  EXPECT_EQ(r.transcript["final_state"]["closings"], 1) << "the closing command still went out";
  EXPECT_EQ(r.transcript["final_state"]["swaps"], 0);
}

TEST_F(CliOnPseudoTerminal, JsonReportOfARunWhoseSerialNumberNeverCame) {
  const RunResult r = Run({"--fault", "serial:no-answer"}, {"--json"});
  EXPECT_EQ(r.update_status, 8) << r.err;
  ASSERT_EQ(r.out.size(), 1u);
  const nlohmann::json report = nlohmann::json::parse(r.out[0]);
  EXPECT_EQ(report["outcome"], "no_serial_number");
  EXPECT_EQ(report["message"], "シリアル番号の取得に失敗しました。");
  // The device named with --port is the port itself: no search number stands for it.
  EXPECT_TRUE(report["port"].is_null());
  EXPECT_TRUE(report["device"].get<std::string>().starts_with("/dev/pts/")) << report.dump();
  EXPECT_TRUE(report["region"].is_null());
  // The header wait gives up after more than five and at most six seconds.
  EXPECT_GE(report["duration_ms"].get<int>(), 5000);
  EXPECT_LT(report["duration_ms"].get<int>(), 7500);
}

// Ctrl-C or a stop request in the middle of flashing must not leave the RF module half
// written in flash-write mode: the run goes on to its closing command and its report.
TEST_F(CliOnPseudoTerminal, StopSignalsDuringARunLetItFinish) {
  const fs::path dir = folder.path();
  ChildProcess sim;
  ASSERT_TRUE(sim.Start({kSim, "--region", "EU", "--line-speed", "on", "--transcript",
                         (dir / "transcript.json").string()},
                        dir / "sim.out", dir / "sim.err"));
  const std::optional<std::string> device = FirstLine(dir / "sim.out", sim, 10s);
  ASSERT_TRUE(device) << ReadWholeFile(dir / "sim.err");

  ChildProcess update;
  ASSERT_TRUE(update.Start({kUpdate, "--dir", dir.string(), "--port", *device}, dir / "update.out",
                           dir / "update.err"));
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (ReadWholeFile(dir / "update.out").find("アップデート中") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run never started";
    ASSERT_TRUE(update.running());
    std::this_thread::sleep_for(20ms);
  }
  // The terminal closing, a quit key, a user signal, a timer: each would end the process by
  // default; none may cut the run.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN}) {
    update.Signal(signal_number);
    std::this_thread::sleep_for(20ms);
  }

  const std::optional<int> status = update.Wait(60s);
  ASSERT_TRUE(status) << "vlx880gw-update did not end";
  EXPECT_EQ(*status, 0);
  const std::vector<std::string> out = Lines(ReadWholeFile(dir / "update.out"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "アップデート成功");
  EXPECT_NE(ReadWholeFile(dir / "update.err").find("vlx880gw-update: アップデートは途中で止めません。レポートの後に終わります。\n"), std::string::npos);
  EXPECT_EQ(sim.Stop(), 0);
  const nlohmann::json transcript =
      nlohmann::json::parse(ReadWholeFile(dir / "transcript.json"), nullptr, false);
  ASSERT_TRUE(transcript.is_object());
  EXPECT_EQ(transcript["final_state"]["closings"], 1);
}

// A trace that fills the disk mid-run: the run still finishes with the unit, and only the
// exit status and standard error say that the trace was lost.
TEST_F(CliOnPseudoTerminal, ATraceThatCannotBeWrittenCompletelyIsNoSuccess) {
  const RunResult r = Run({}, {"--trace", "/dev/full"});
  EXPECT_EQ(r.update_status, 2) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), "アップデート成功");
  EXPECT_NE(r.err.find("/dev/full: トレースファイルを最後まで書き込めませんでした"), std::string::npos) << r.err;
  ASSERT_TRUE(r.transcript.is_object());
  EXPECT_EQ(r.transcript["final_state"]["closings"], 1) << "the run went on to its closing command";
}

// --check's and --list's report, as text or JSON, to a full disk or a closed standard output.
TEST(CliWithoutUnit, AReportThatCannotBeWrittenIsNoSuccess) {
  TempFolder folder;
  WriteSample(folder.path());
  const fs::path err = folder.path() / "err";
  for (const std::string& format :
       {std::string(" --check"), std::string(" --check --json"), std::string(" --list --port /nonexistent/tty")}) {
    for (const std::string& out : {std::string(">/dev/full"), std::string(">&-")}) {
      const std::string command = std::string(kUpdate) + " --dir '" + folder.path().string() + "'" + format +
                                  " " + out + " 2>'" + err.string() + "'";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << command;
      EXPECT_EQ(WEXITSTATUS(status), 2) << command;
      EXPECT_NE(ReadWholeFile(err).find("レポートを標準出力に書き込めませんでした。"), std::string::npos)
          << command << ": " << ReadWholeFile(err);
    }
  }
}

// A device that fails says which device and why, in the words of the system as well, on
// standard error and in the JSON report; the operator's message stays the program's own.
TEST_F(CliOnPseudoTerminal, UnitThatVanishesMidRunNamesTheDeviceAndTheReason) {
  const RunResult text = Run({"--fault", "write:block=9:vanish=0"}, {});
  EXPECT_EQ(text.update_status, 1) << text.err;
  ASSERT_FALSE(text.out.empty());
  EXPECT_EQ(text.out.back(), "アップデート失敗(code=-11)");
  EXPECT_NE(text.err.find(": 読み込みに失敗しました: デバイスがなくなったか、入出力エラーです (errno "), std::string::npos)
      << text.err;
  EXPECT_NE(text.err.find("/dev/pts/"), std::string::npos) << text.err;

  const RunResult json = Run({"--fault", "write:block=9:vanish=0"}, {"--json"});
  EXPECT_EQ(json.update_status, 1);
  ASSERT_EQ(json.out.size(), 1u);
  const nlohmann::json report = nlohmann::json::parse(json.out[0]);
  EXPECT_EQ(report["code"], -11);
  EXPECT_EQ(report["port_error"]["operation"], "read");
  EXPECT_EQ(report["port_error"]["device"], report["device"]);
  EXPECT_TRUE(report["port_error"]["errno"].is_number());
}

// Another program holds the port: an open failure, and the report names the device, says it
// is in use, by whom, and what to do.
TEST_F(CliOnPseudoTerminal, PortHeldByAnotherProgramIsNamedWithTheReasonAndTheHolder) {
  const fs::path dir = folder.path();
  ChildProcess sim;
  ASSERT_TRUE(sim.Start({kSim, "--region", "EU"}, dir / "sim.out", dir / "sim.err"));
  const std::optional<std::string> device = FirstLine(dir / "sim.out", sim, 10s);
  ASSERT_TRUE(device) << ReadWholeFile(dir / "sim.err");
  // The other program is this test: it opens the port as the updater would and keeps it.
  PosixPortLibrary holder;
  PortHandle held = 0;
  ASSERT_TRUE(holder.OpenDevice(*device, kQueueSize, kQueueSize, kLineSpeed, held).ok());
  const std::string held_by = "held by pid " + std::to_string(getpid()) + " (";

  for (const bool json : {false, true}) {
    ChildProcess update;
    std::vector<std::string> argv{kUpdate, "--dir", dir.string(), "--port", *device};
    if (json) argv.emplace_back("--json");
    ASSERT_TRUE(update.Start(argv, dir / "update.out", dir / "update.err"));
    EXPECT_EQ(update.Wait(30s), 7);
    const std::string err = ReadWholeFile(dir / "update.err");
    if (!json) {
      EXPECT_EQ(Lines(ReadWholeFile(dir / "update.out")).back(), "[RFモジュール ファームウェアアップデート] USBオープンエラー");
      EXPECT_NE(err.find(*device + ": オープンに失敗しました: 別のプログラムが使用中です (errno "), std::string::npos) << err;
      EXPECT_NE(err.find(*device + ": ポートは別のプログラムが使用中です。"), std::string::npos) << err;
      EXPECT_NE(err.find(*device + ": " + held_by), std::string::npos) << err;
      continue;
    }
    const nlohmann::json report = nlohmann::json::parse(Lines(ReadWholeFile(dir / "update.out")).at(0));
    EXPECT_EQ(report["outcome"], "open_failed");
    EXPECT_EQ(report["message"], "USBオープンエラー");
    ASSERT_EQ(report["candidates"].size(), 1u);
    EXPECT_EQ(report["candidates"][0]["device"], *device);
    EXPECT_EQ(report["candidates"][0]["error"]["reason"], "in use by another program");
    EXPECT_NE(report["candidates"][0]["remedy"].get<std::string>().find("終了して"), std::string::npos);
    ASSERT_FALSE(report["candidates"][0]["held_by"].empty()) << report.dump();
    EXPECT_EQ(report["candidates"][0]["held_by"][0]["pid"], getpid());
  }
  holder.VexaUsbSerialEx_CloseComm(held);
  sim.Stop();
}

// A user who may not open the port is told so, with the device and the remedy (the udev rule
// or the dialout group), instead of "no unit". As root the updater runs as nobody; as anyone
// else the node is made unreadable to its owner.
TEST_F(CliOnPseudoTerminal, PortWithoutPermissionIsNamedWithTheReasonAndTheRemedy) {
  const bool as_root = geteuid() == 0;
  if (as_root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  const fs::path dir = folder.path();
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  for (const char* name : {"UpDateMng.txt", "VLX880GW_RF_Firm.bin"}) {
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
  }
  ChildProcess sim;
  ASSERT_TRUE(sim.Start({kSim, "--region", "EU"}, dir / "sim.out", dir / "sim.err"));
  const std::optional<std::string> device = FirstLine(dir / "sim.out", sim, 10s);
  ASSERT_TRUE(device) << ReadWholeFile(dir / "sim.err");
  ASSERT_EQ(chmod(device->c_str(), as_root ? 0600 : 0000), 0);

  for (const bool json : {false, true}) {
    std::vector<std::string> argv{kUpdate, "--dir", dir.string(), "--port", *device};
    if (as_root) argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (json) argv.emplace_back("--json");
    ChildProcess update;
    ASSERT_TRUE(update.Start(argv, dir / "update.out", dir / "update.err"));
    EXPECT_EQ(update.Wait(30s), 7) << ReadWholeFile(dir / "update.err");
    const std::string err = ReadWholeFile(dir / "update.err");
    if (!json) {
      EXPECT_EQ(Lines(ReadWholeFile(dir / "update.out")).back(), "[RFモジュール ファームウェアアップデート] USBオープンエラー");
      EXPECT_NE(err.find(*device + ": オープンに失敗しました: 権限がありません (errno 13"), std::string::npos) << err;
      EXPECT_NE(err.find(*device + ": このユーザーにはポートを開く権限がありません。udevルール60-vlx880gw.rules"),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("dialout"), std::string::npos) << err;
      continue;
    }
    const nlohmann::json report = nlohmann::json::parse(Lines(ReadWholeFile(dir / "update.out")).at(0));
    EXPECT_EQ(report["outcome"], "open_failed");
    EXPECT_EQ(report["exit_status"], 7);
    ASSERT_EQ(report["candidates"].size(), 1u);
    EXPECT_EQ(report["candidates"][0]["device"], *device);
    EXPECT_EQ(report["candidates"][0]["error"]["reason"], "permission denied");
    EXPECT_EQ(report["candidates"][0]["error"]["errno"], EACCES);
    EXPECT_NE(report["candidates"][0]["remedy"].get<std::string>().find("dialout"), std::string::npos);
  }
  sim.Stop();
}

// --list and --identify against the tool: --list sends nothing, --identify only the serial
// number request, and both say the same as JSON.
TEST_F(CliOnPseudoTerminal, ListAndIdentifyShowTheUnit) {
  const RunResult list = Run({"--serial", "0x40000123"}, {"--list"});
  EXPECT_EQ(list.update_status, 0) << list.err;
  ASSERT_EQ(list.out.size(), 1u);
  EXPECT_TRUE(list.out[0].starts_with("/dev/pts/")) << list.out[0];
  EXPECT_TRUE(list.out[0].ends_with("  USB serial -  bus -  開けます")) << list.out[0];
  ASSERT_TRUE(list.transcript.is_object());
  EXPECT_EQ(list.transcript["exchanges"], 0);

  const RunResult identify = Run({"--serial", "0x40000123"}, {"--identify"});
  EXPECT_EQ(identify.update_status, 0) << identify.err;
  ASSERT_EQ(identify.out.size(), 2u);
  EXPECT_EQ(identify.out[1], "  シリアル番号40000123、地域EU: アップデートフォルダーの地域EUに合っています");
  EXPECT_EQ(identify.transcript["exchanges"], 1);

  // A folder for the US: the EU unit does not fit it.
  WriteFile(folder.path() / "UpDateMng.txt", "#T# E2E\r\n#V# 1.0\r\n#D# US\r\n#S# 8\r\n#E# 10\r\n");
  const RunResult json = Run({"--serial", "0x40000123"}, {"--identify", "--json"});
  EXPECT_EQ(json.update_status, 9);
  ASSERT_EQ(json.out.size(), 1u);
  const nlohmann::json report = nlohmann::json::parse(json.out[0]);
  EXPECT_EQ(report["outcome"], "identified");
  EXPECT_EQ(report["expected_region"], "US");
  ASSERT_EQ(report["units"].size(), 1u);
  EXPECT_EQ(report["units"][0]["serial_number"], 0x40000123);
  EXPECT_EQ(report["units"][0]["region"], "EU");
  EXPECT_EQ(report["units"][0]["region_fits"], false);
  EXPECT_TRUE(report["units"][0]["usb_serial"].is_null());
}

// A path given with --port that does not exist: still "no unit" for the operator, and
// standard error and the JSON report name the path and say that it does not exist.
TEST(CliWithoutUnit, MissingDeviceIsNamed) {
  TempFolder folder;
  WriteSample(folder.path());
  const std::string missing = "/dev/vlx-e2e-no-such-device";
  for (const bool json : {false, true}) {
    std::vector<std::string> argv{kUpdate, "--dir", folder.path().string(), "--port", missing};
    if (json) argv.emplace_back("--json");
    ChildProcess update;
    ASSERT_TRUE(update.Start(argv, folder.path() / "out", folder.path() / "err"));
    EXPECT_EQ(update.Wait(30s), 5);
    const std::vector<std::string> out = Lines(ReadWholeFile(folder.path() / "out"));
    const std::string err = ReadWholeFile(folder.path() / "err");
    if (!json) {
      ASSERT_EQ(out.size(), 3u);
      EXPECT_EQ(out[1], "[RFモジュール ファームウェアアップデート] VLX880GWが見つかりませんでした。");
      EXPECT_NE(err.find(missing + ": オープンに失敗しました: デバイスが見つかりません (errno 2"), std::string::npos) << err;
      EXPECT_NE(err.find(missing + ": このデバイスはありません。--portに指定したパスを確かめて下さい。"),
                std::string::npos)
          << err;
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    const nlohmann::json report = nlohmann::json::parse(out[0]);
    EXPECT_EQ(report["outcome"], "no_unit");
    EXPECT_EQ(report["candidates"][0]["device"], missing);
    EXPECT_EQ(report["candidates"][0]["error"]["reason"], "device not found");
    EXPECT_NE(report["candidates"][0]["remedy"].get<std::string>().find("--port"), std::string::npos);
  }
}

}  // namespace
}  // namespace vlx::e2e
