// The production station end to end: the built desktop program with --station on a virtual X
// server against the built simulator serving five units on pseudo-terminals, until it has
// recorded every unit in a history file of its own. The records are read back through the
// command-line updater, the simulator says what the skipped unit was sent, and one picture of
// the ended window is left in the build folder for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/hex_format.h"
#include "link/result_codes.h"
#include "platform/posix/sha256.h"
#include "platform/posix/utf.h"
#include "resources/resource_reader.h"
#include "tests/e2e/e2e_programs.h"
#include "update/string_ids.h"

namespace vlx::e2e {
namespace {

constexpr char kStation[] = VLX_STATION_PROGRAM;
constexpr char kVirtualDisplay[] = VLX_VIRTUAL_DISPLAY_SCRIPT;
constexpr char kStationShots[] = VLX_STATION_SHOTS_SCRIPT;
constexpr char kScreenshotDir[] = VLX_SCREENSHOT_DIR;

constexpr std::size_t kUnits = 5;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(at, colon - at)) / name;
    if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0) return true;
    at = colon + 1;
  }
  return false;
}

std::string FileSha256(const fs::path& path) {
  const std::string bytes = ReadWholeFile(path);
  const posix::Sha256Digest digest =
      posix::Sha256({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return FormatHexBytes(digest, HexCase::kLower);
}

std::uint32_t ByteSum(std::string_view bytes) {
  std::uint32_t sum = 0;
  for (const char b : bytes) sum += static_cast<std::uint8_t>(b);
  return sum;
}

// The lines of `out` once it holds `count` of them, waiting up to `limit`.
std::vector<std::string> WaitForLines(const fs::path& out, std::size_t count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::vector<std::string> lines = Lines(ReadWholeFile(out));
    if (lines.size() >= count || std::chrono::steady_clock::now() >= until) return lines;
    std::this_thread::sleep_for(20ms);
  }
}

TEST(StationUnderXvfb, RecordsEveryUnitAsTheSimulatorSawIt) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path& dir = folder.path();
  // Blocks 8 to 10 of an image longer than 32 KiB (the records carry the whole file's hash, not
  // that of the part the blocks come from): a run of a few seconds, block 10 inside it for the
  // fault.
  std::ofstream(dir / "UpDateMng.txt", std::ios::binary) << "#T# Station E2E\r\n#V# 1.0\r\n#D# EU\r\n#S# 8\r\n#E# 11\r\n";
  std::string image(40 * 1024 + 5, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 1024);
  std::ofstream(dir / "VLX880GW_RF_Firm.bin", std::ios::binary) << image;

  ChildProcess sim;
  ASSERT_TRUE(sim.Start({kSim, "--units", std::to_string(kUnits), "--region", "EU,EU,EU,US,EU", "--line-speed", "off",
                         "--fault", "verify:block=10:status=0x15:unit=2", "--transcript", (dir / "sim.json").string()},
                        dir / "sim.out", dir / "sim.err"));
  const std::vector<std::string> ports = WaitForLines(dir / "sim.out", kUnits, 10s);
  ASSERT_EQ(ports.size(), kUnits) << ReadWholeFile(dir / "sim.err");

  // The X server, not Qt's offscreen platform that the rest of the suite runs on.
  ASSERT_EQ(setenv("QT_QPA_PLATFORM", "xcb", 1), 0);
  fs::create_directories(kScreenshotDir);
  const fs::path picture = fs::path(kScreenshotDir) / "station-ended.png";
  fs::remove(picture);
  const fs::path db = dir / "history.sqlite3";
  // On the virtual display: the station until every unit is recorded in `db`, then its picture.
  std::vector<std::string> argv{kVirtualDisplay, kStationShots, kUpdate, db.string(), std::to_string(kUnits),
                                picture.string(), "--", kStation, "--station", "--dir", dir.string()};
  for (const std::string& port : ports) {
    argv.push_back("--port");
    argv.push_back(port);
  }
  ChildProcess station;
  ASSERT_TRUE(station.Start(argv, dir / "station.out", dir / "station.err"));
  // The script gives up after 60 s of waiting for the records; this bound is only its backstop.
  const int status = station.Wait(120s).value_or(station.Stop());
  EXPECT_EQ(status, 0) << ReadWholeFile(dir / "station.out") << ReadWholeFile(dir / "station.err");
  // Stopped once every unit had ended: nothing was under way, so nothing is said of waiting.
  const std::string notice = posix::Utf16ToUtf8(LoadBuiltInResources()->FindString(kStrStopNotice).value_or(u"?"));
  EXPECT_EQ(ReadWholeFile(dir / "station.err").find(notice), std::string::npos) << ReadWholeFile(dir / "station.err");
  EXPECT_TRUE(fs::exists(picture)) << ReadWholeFile(dir / "station.err");
  std::cout << "The ended station's window: " << picture.string() << '\n';
  RecordProperty("screenshot", picture.string());

  // Stopped, the simulator writes each unit's transcript (sim.json.N).
  EXPECT_EQ(sim.Stop(), 0) << ReadWholeFile(dir / "sim.err");

  ChildProcess lister;
  ASSERT_TRUE(lister.Start({kUpdate, "--history", "--json", "--history-db", db.string()}, dir / "list.out",
                           dir / "list.err"));
  ASSERT_EQ(lister.Wait(30s).value_or(lister.Stop()), 0) << ReadWholeFile(dir / "list.err");
  std::map<std::string, nlohmann::json> by_device;
  for (const std::string& line : Lines(ReadWholeFile(dir / "list.out"))) {
    const nlohmann::json record = nlohmann::json::parse(line);
    EXPECT_TRUE(by_device.emplace(record["device"].get<std::string>(), record).second) << "one record per unit";
  }
  ASSERT_EQ(by_device.size(), kUnits) << ReadWholeFile(dir / "list.out");

  const std::string sha256 = FileSha256(dir / "VLX880GW_RF_Firm.bin");
  for (std::size_t unit = 1; unit <= kUnits; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const nlohmann::json& r = by_device[ports[unit - 1]];
    EXPECT_EQ(r["station"], true);
    EXPECT_EQ(r["program"], "VLX880GW_Ostrevin");
    EXPECT_EQ(r["title"], "Station E2E");
    EXPECT_EQ(r["version"], "1.0");
    EXPECT_EQ(r["image_sha256"], sha256);
    EXPECT_EQ(r["first_block"], 8);
    EXPECT_EQ(r["end_block"], 11);
    const nlohmann::json transcript = nlohmann::json::parse(ReadWholeFile(dir / ("sim.json." + std::to_string(unit))));
    const nlohmann::json& state = transcript["final_state"];
    if (unit == 2) {
      EXPECT_EQ(r["outcome"], "update_failed");
      EXPECT_EQ(r["code"], kErrStatusNak) << "the verify the simulator refused";
      EXPECT_NE(state["blocks"][10]["last_verify"], "passed");
    } else if (unit == 4) {
      EXPECT_EQ(r["outcome"], "wrong_region");
      EXPECT_EQ(r["region"], "US");
      EXPECT_TRUE(r["code"].is_null()) << "no update ran";
      EXPECT_EQ(r["blocks_sent"], 0);
      // The simulator's side: nothing but the serial-number request reached this unit.
      std::vector<std::string> commands;
      for (const nlohmann::json& entry : transcript["transcript"]) {
        if (entry["kind"] == "exchange") commands.push_back(entry["command"]);
      }
      EXPECT_EQ(commands, std::vector<std::string>{"serial"});
    } else {
      EXPECT_EQ(r["outcome"], "succeeded");
      EXPECT_EQ(r["region"], "EU");
      EXPECT_EQ(r["blocks_verified"], 3);
      for (std::size_t block = 8; block < 11; ++block) {
        const nlohmann::json& written = state["blocks"][block];
        EXPECT_EQ(written["writes"], 1) << "block " << block;
        EXPECT_EQ(written["last_verify"], "passed") << "block " << block;
        EXPECT_EQ(written["sum"], ByteSum(std::string_view(image).substr(block * 1024, 1024))) << "block " << block;
      }
    }
  }
}

}  // namespace
}  // namespace vlx::e2e
