// vlx880gw-update updating several units at once, each a unit of one vlx880gw-sim --units N
// on its own pseudo-terminal, both the built programs as child processes. Line speed is off
// and the range short (blocks 0 to 9: one boot bank and two blocks beyond), so a batch takes
// a few seconds, nearly all of it the mandated pauses.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_port_library.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"

namespace vlx::e2e {
namespace {

using test::ChildProcess;
using test::Lines;
using test::ReadWholeFile;
using test::TempFolder;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kUpdate[] = VLX_UPDATE_PROGRAM;
// The updater's test build with shorter pauses, for the runs whose timing is not the point.
constexpr char kQuickUpdate[] = VLX_QUICK_UPDATE_PROGRAM;
constexpr char kSim[] = VLX_SIM_PROGRAM;

std::uint8_t ImageByte(std::size_t i) { return static_cast<std::uint8_t>(7 * (i % 1024) + 13 * (i / 1024)); }

std::uint32_t ImageBlockSum(std::size_t block) {
  std::uint32_t sum = 0;
  for (std::size_t i = block * 1024; i < (block + 1) * 1024; ++i) sum += ImageByte(i);
  return sum;
}

struct BatchResult {
  int status = -1;
  std::vector<nlohmann::json> objects;  // the updater's JSON Lines
  std::string err;
  std::vector<nlohmann::json> states;   // each unit's final state, in unit order
};

class BatchOnPseudoTerminals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    const fs::path dir = folder.path();
    std::ofstream(dir / "UpDateMng.txt", std::ios::binary) << "#T# E2E\r\n#V# 1.0\r\n#D# EU\r\n#S# 0\r\n#E# 10\r\n";
    std::string image(32 * 1024, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(ImageByte(i));
    std::ofstream(dir / "VLX880GW_RF_Firm.bin", std::ios::binary) << image;
  }

  // Starts `units` simulated units with `sim_args` and returns their devices, in unit order.
  std::vector<std::string> StartUnits(std::size_t units, std::vector<std::string> sim_args) {
    const fs::path dir = folder.path();
    std::vector<std::string> argv{kSim, "--units", std::to_string(units), "--line-speed", "off",
                                  "--state", (dir / "state.json").string()};
    argv.insert(argv.end(), sim_args.begin(), sim_args.end());
    if (!sim.Start(argv, dir / "sim.out", dir / "sim.err")) {
      ADD_FAILURE() << "cannot start " << kSim;
      return {};
    }
    for (int waited = 0; waited < 100; ++waited) {
      const std::string out = ReadWholeFile(dir / "sim.out");
      const std::vector<std::string> lines = Lines(out);
      if (lines.size() >= units && out.ends_with('\n')) return lines;
      if (!sim.running()) break;
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "the simulator did not name its devices: " << ReadWholeFile(dir / "sim.err");
    return {};
  }

  // `signal_after`: a stop signal is sent to the updater this long after its start.
  BatchResult Update(const std::vector<std::string>& devices, std::size_t units,
                     std::optional<std::chrono::milliseconds> signal_after = std::nullopt) {
    BatchResult result;
    const fs::path dir = folder.path();
    // A stop signal must come while the units run: those runs take the program's true time.
    const char* const program = signal_after ? kUpdate : kQuickUpdate;
    std::vector<std::string> argv{program, "--dir", dir.string(), "--json"};
    for (const std::string& device : devices) argv.insert(argv.end(), {"--port", device});
    ChildProcess update;
    if (!update.Start(argv, dir / "update.out", dir / "update.err")) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    if (signal_after) {
      std::this_thread::sleep_for(*signal_after);
      update.Signal(SIGTERM);
    }
    const std::optional<int> status = update.Wait(120s);
    if (!status) ADD_FAILURE() << "vlx880gw-update did not end within two minutes";
    result.status = status.value_or(update.Stop());
    EXPECT_EQ(sim.Stop(), 0) << ReadWholeFile(dir / "sim.err");
    for (const std::string& line : Lines(ReadWholeFile(dir / "update.out"))) {
      result.objects.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    result.err = ReadWholeFile(dir / "update.err");
    for (std::size_t unit = 1; unit <= units; ++unit) {
      const fs::path state = dir / ("state.json." + std::to_string(unit));
      result.states.push_back(nlohmann::json::parse(ReadWholeFile(state), nullptr, false));
    }
    return result;
  }

  // The unit object of `device` in the updater's output.
  static nlohmann::json UnitOf(const BatchResult& result, const std::string& device) {
    for (const nlohmann::json& object : result.objects) {
      if (object.value("type", "") == "unit" && object.value("device", "") == device) return object;
    }
    return {};
  }

  // The image's blocks 0-3 in `bank`, 8 and 9 in place, and that bank now active.
  static void ExpectImageInBank(const nlohmann::json& state, int bank) {
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["active_bank"], bank);
    EXPECT_EQ(state["swaps"], 1);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(state["banks"][static_cast<std::size_t>(bank)]["block_sums"][i].get<std::uint32_t>(), ImageBlockSum(i)) << "image block " << i;
    }
    for (std::size_t block : {8u, 9u}) {
      EXPECT_EQ(state["blocks"][block]["sum"].get<std::uint32_t>(), ImageBlockSum(block)) << "block " << block;
    }
  }

  TempFolder folder;
  ChildProcess sim;
};

TEST_F(BatchOnPseudoTerminals, FourUnitsAtOnceAllSucceedEachWithTheImageInItsOwnBank) {
  const std::vector<std::string> devices = StartUnits(4, {"--boot-flag", "0,1,0,1"});
  ASSERT_EQ(devices.size(), 4u);
  const BatchResult r = Update(devices, 4);

  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.objects.size(), 5u);
  EXPECT_EQ(r.objects.back()["type"], "summary");
  EXPECT_EQ(r.objects.back()["succeeded"], 4);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i + 1));
    const nlohmann::json unit = UnitOf(r, devices[i]);
    EXPECT_EQ(unit["outcome"], "succeeded");
    // Each unit its own serial number, counted up from the default.
    EXPECT_EQ(unit["serial_number"], 0x40012345 + i);
    ExpectImageInBank(r.states[i], i % 2 == 0 ? 0 : 1);
  }
}

TEST_F(BatchOnPseudoTerminals, UnitsFailingMidRunDoNotDisturbTheOthers) {
  const std::vector<std::string> devices =
      StartUnits(5, {"--fault", "unit=2:write:block=9:no-answer", "--fault", "unit=3:verify:block=8:status=0x15",
                     "--fault", "unit=4:write:block=2:vanish"});
  ASSERT_EQ(devices.size(), 5u);
  const BatchResult r = Update(devices, 5);

  EXPECT_EQ(r.status, 13) << r.err;
  EXPECT_EQ(UnitOf(r, devices[1])["code"], -11);
  EXPECT_EQ(UnitOf(r, devices[2])["code"], -24);
  EXPECT_EQ(UnitOf(r, devices[3])["outcome"], "update_failed");
  for (std::size_t i : {0u, 4u}) {
    SCOPED_TRACE("unit " + std::to_string(i + 1));
    EXPECT_EQ(UnitOf(r, devices[i])["outcome"], "succeeded");
    ExpectImageInBank(r.states[i], 0);
  }
  for (std::size_t i : {1u, 2u, 3u}) EXPECT_EQ(r.states[i]["swaps"], 0) << "unit " << i + 1;
  EXPECT_EQ(r.objects.back()["failed"], 3);
}

TEST_F(BatchOnPseudoTerminals, AWrongRegionUnitIsSkippedAndABusyOneNamedWhileTwoAreUpdated) {
  const std::vector<std::string> devices = StartUnits(4, {"--region", "EU,US,EU,EU"});
  ASSERT_EQ(devices.size(), 4u);
  // Another program (this test) holds the third unit's port.
  PosixPortLibrary holder;
  PortHandle held = 0;
  ASSERT_TRUE(holder.OpenDevice(devices[2], kQueueSize, kQueueSize, kLineSpeed, held).ok());
  const BatchResult r = Update(devices, 4);
  holder.VexaUsbSerialEx_CloseComm(held);

  EXPECT_EQ(r.status, 13) << r.err;
  EXPECT_EQ(UnitOf(r, devices[0])["outcome"], "succeeded");
  EXPECT_EQ(UnitOf(r, devices[3])["outcome"], "succeeded");
  const nlohmann::json skipped = UnitOf(r, devices[1]);
  EXPECT_EQ(skipped["outcome"], "wrong_region");
  EXPECT_EQ(skipped["region"], "US");
  const nlohmann::json busy = UnitOf(r, devices[2]);
  EXPECT_EQ(busy["outcome"], "open_failed");
  EXPECT_EQ(busy["port_error"]["reason"], "in use by another program");
  const nlohmann::json& summary = r.objects.back();
  EXPECT_EQ(summary["succeeded"], 2);
  EXPECT_EQ(summary["skipped"], 1);
  EXPECT_EQ(summary["failed"], 1);
  ExpectImageInBank(r.states[0], 0);
  ExpectImageInBank(r.states[3], 0);
}

TEST_F(BatchOnPseudoTerminals, AStopSignalLetsEveryRunningUnitFinish) {
  const std::vector<std::string> devices = StartUnits(3, {});
  ASSERT_EQ(devices.size(), 3u);
  const BatchResult r = Update(devices, 3, 2s);  // well inside the units' runs

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("vlx880gw-update: アップデートは途中で止めません。レポートの後に終わります。\n"), std::string::npos) << r.err;
  ASSERT_EQ(r.objects.size(), 4u);
  EXPECT_EQ(r.objects.back()["succeeded"], 3);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i + 1));
    EXPECT_EQ(r.states[i]["closings"], 1);
    ExpectImageInBank(r.states[i], 0);
  }
}

}  // namespace
}  // namespace vlx::e2e
