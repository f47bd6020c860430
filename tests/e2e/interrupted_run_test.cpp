// A run cut off by killing the updater (SIGKILL, nothing of it runs on) once the unit has
// carried out exchange N: in the middle of the block writes, in the middle of the
// verifications, and after the boot-bank swap. (Every exchange in turn is cut in process, on
// the fake clock: tests/sim/interrupted_run_test.cpp.) The simulated module must still hold a
// boot bank that starts (the old boot blocks or the new ones, never a half written active
// bank), and the next run on the same unit must complete and leave the new image active.
//
// The cut waits on what the unit saw, never on a pause: the unit leaves exchange N + 1
// unanswered and undone, and the updater is killed as soon as the unit's log shows that
// request, while the updater waits for its answer. So the unit's state is the one after
// exchange N at any load of the machine. Each case prints one row of the table: cut point,
// bank state, next run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_programs.h"

namespace vlx::e2e {
namespace {

// Blocks 0 to 9: the boot bank's four blocks, the skipped 4 to 7, and 8 and 9.
// Exchanges of the whole run: the serial number (1), UpdateMode (2), TestMode ON (3), FLASH
// Write mode (4), Get Boot Flg (5), six block writes (6-11), ten verifications (12-21),
// BootSwap (22), End Flash Write mode (23), the closing command (24).
constexpr int kExchangesOfARun = 24;
constexpr int kLastBlockWrite = 11;
constexpr int kBootSwap = 22;

// A 32-block image of its own for each generation: every block's sum differs between them.
std::string Image(unsigned generation) {
  std::mt19937 random(generation);
  std::string image(32 * 1024, '\0');
  for (char& c : image) c = static_cast<char>(random() & 0xFFu);
  return image;
}

std::uint32_t BlockSum(const std::string& image, std::size_t block) {
  std::uint32_t sum = 0;
  for (std::size_t i = block * 1024; i < (block + 1) * 1024; ++i) sum += static_cast<unsigned char>(image[i]);
  return sum;
}

// The block sums of a boot bank holding blocks 0 to 3 of `image`.
std::vector<std::uint32_t> BootSums(const std::string& image) {
  return {BlockSum(image, 0), BlockSum(image, 1), BlockSum(image, 2), BlockSum(image, 3)};
}

// The old flash: both boot banks hold the old image's boot blocks, the rest the old image.
std::string OldFlash() {
  std::string flash = Image(1);
  flash.replace(4 * 1024, 4 * 1024, flash.substr(0, 4 * 1024));
  return flash;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The session of the simulator's log line for exchange `exchange` ("#N sS ...: ..."), or
// nothing for any other line. (No std::regex: GCC 12 reports false uninitialised uses in it
// under the sanitizers.)
std::optional<int> ExchangeLineSession(const std::string& line, int exchange) {
  const std::string head = "#" + std::to_string(exchange) + " s";
  if (line.rfind(head, 0) != 0 || line.find(": ") == std::string::npos) return std::nullopt;
  std::size_t at = head.size();
  int session = 0;
  const std::size_t digits_from = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') session = session * 10 + (line[at++] - '0');
  if (at == digits_from || at >= line.size() || line[at] != ' ') return std::nullopt;
  return session;
}

// Waits until `file` holds the log line of exchange `exchange`, up to `limit`.
bool WaitForExchangeLine(const fs::path& file, int exchange, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    for (const std::string& line : Lines(ReadWholeFile(file))) {
      if (ExchangeLineSession(line, exchange)) return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

int SessionEnds(const fs::path& sim_err) {
  int ends = 0;
  for (const std::string& line : Lines(ReadWholeFile(sim_err))) {
    if (line.rfind("session ", 0) == 0 && line.find(" ended ") != std::string::npos) ++ends;
  }
  return ends;
}

bool WaitForSessionEnds(const fs::path& sim_err, int ends, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (SessionEnds(sim_err) < ends) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Which boot blocks the active bank holds: "old", "new", or "neither".
std::string ActiveBank(const nlohmann::json& state, const std::string& old_flash, const std::string& image) {
  for (const nlohmann::json& bank : state["banks"]) {
    if (!bank["active"].get<bool>()) continue;
    const std::vector<std::uint32_t> sums = bank["block_sums"].get<std::vector<std::uint32_t>>();
    if (sums == BootSums(image)) return "new";
    if (sums == BootSums(old_flash)) return "old";
    return "neither";
  }
  return "none active";
}

struct Cut {
  const char* name;
  int after;  // the last exchange the unit carries out
};
void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class KilledUpdater : public ::testing::TestWithParam<Cut> {};

TEST_P(KilledUpdater, LeavesABootableBankAndTheNextRunCompletes) {
  const int cut_after = GetParam().after;
  ASSERT_LT(cut_after, kExchangesOfARun);
  TempFolder folder;
  const fs::path dir = folder.path();
  ASSERT_FALSE(dir.empty());
  WriteFile(dir / "UpDateMng.txt", "#T# CUT\r\n#V# 2.0\r\n#D# EU\r\n#S# 0\r\n#E# 10\r\n");
  const std::string image = Image(2);
  const std::string old_flash = OldFlash();
  WriteFile(dir / "VLX880GW_RF_Firm.bin", image);
  WriteFile(dir / "old.bin", old_flash);

  ChildProcess sim;
  const std::string hold = "exchange=" + std::to_string(cut_after + 1) + ":no-answer:times=1";
  ASSERT_TRUE(sim.Start({kSim, "--region", "EU", "--line-speed", "off", "--flash-write-ms", "0", "--flash",
                         (dir / "old.bin").string(), "--state", (dir / "state.json").string(), "--fault", hold,
                         "-v"},
                        dir / "sim.out", dir / "sim.err"));
  const std::optional<std::string> device = FirstLine(dir / "sim.out", sim, 10s);
  ASSERT_TRUE(device) << ReadWholeFile(dir / "sim.err");

  ChildProcess cut;
  ASSERT_TRUE(
      cut.Start({kQuickUpdate, "--dir", dir.string(), "--port", *device}, dir / "cut.out", dir / "cut.err"));
  ASSERT_TRUE(WaitForExchangeLine(dir / "sim.err", cut_after + 1, 60s)) << ReadWholeFile(dir / "sim.err");
  cut.Signal(SIGKILL);
  const std::optional<int> cut_status = cut.Wait(10s);
  ASSERT_TRUE(cut_status);
  EXPECT_EQ(*cut_status, 128 + SIGKILL) << "the updater ended before it was killed: "
                                         << ReadWholeFile(dir / "cut.out") << ReadWholeFile(dir / "cut.err");
  std::string exchange_text;
  int cut_session = 0;
  for (const std::string& line : Lines(ReadWholeFile(dir / "sim.err"))) {
    if (const std::optional<int> session = ExchangeLineSession(line, cut_after)) {
      const std::size_t after_time = line.find(" ms ");
      exchange_text = after_time == std::string::npos ? line : line.substr(after_time + 4);
      cut_session = *session;
    }
  }
  ASSERT_TRUE(WaitForSessionEnds(dir / "sim.err", cut_session, 10s)) << ReadWholeFile(dir / "sim.err");
  const nlohmann::json after_cut = nlohmann::json::parse(ReadWholeFile(dir / "state.json"), nullptr, false);
  ASSERT_TRUE(after_cut.is_object());
  const std::string bank_after_cut = ActiveBank(after_cut, old_flash, image);
  EXPECT_EQ(bank_after_cut, cut_after >= kBootSwap ? "new" : "old");

  // The next run on the same unit, from its start.
  const int ends_before = SessionEnds(dir / "sim.err");
  ChildProcess next;
  ASSERT_TRUE(
      next.Start({kQuickUpdate, "--dir", dir.string(), "--port", *device}, dir / "next.out", dir / "next.err"));
  const std::optional<int> next_status = next.Wait(120s);
  ASSERT_TRUE(next_status);
  EXPECT_EQ(*next_status, 0) << ReadWholeFile(dir / "next.out") << ReadWholeFile(dir / "next.err");
  const std::vector<std::string> next_out = Lines(ReadWholeFile(dir / "next.out"));
  ASSERT_FALSE(next_out.empty());
  EXPECT_EQ(next_out.back(), "アップデート成功");
  ASSERT_TRUE(WaitForSessionEnds(dir / "sim.err", ends_before + 2, 10s)) << ReadWholeFile(dir / "sim.err");
  const nlohmann::json after_next = nlohmann::json::parse(ReadWholeFile(dir / "state.json"), nullptr, false);
  ASSERT_TRUE(after_next.is_object());
  EXPECT_EQ(ActiveBank(after_next, old_flash, image), "new");
  for (const std::size_t block : {8u, 9u}) {
    EXPECT_EQ(after_next["blocks"][block]["sum"].get<std::uint32_t>(), BlockSum(image, block)) << block;
  }
  EXPECT_EQ(sim.Stop(), 0);

  std::cout << "CUT " << cut_after << " | " << exchange_text << " | killed: "
            << (*cut_status == 128 + SIGKILL ? "yes" : "ended first (" + std::to_string(*cut_status) + ")")
            << " | active bank after the cut: " << after_cut["active_bank"] << " (" << bank_after_cut
            << " boot blocks), swaps " << after_cut["swaps"] << " | next run: exit " << *next_status << ", "
            << next_out.back() << ", active bank " << after_next["active_bank"] << " ("
            << ActiveBank(after_next, old_flash, image) << ")\n";
}

// Mid-send: three of the six block writes done (the boot bank's blocks among them); mid-verify:
// after the fourth verification; after the swap, before the end of flash-write mode.
INSTANTIATE_TEST_SUITE_P(ProcessKill, KilledUpdater,
                         ::testing::Values(Cut{"MidSend", kLastBlockWrite - 3}, Cut{"MidVerify", kLastBlockWrite + 4},
                                           Cut{"AfterBootSwap", kBootSwap}));

}  // namespace
}  // namespace vlx::e2e
