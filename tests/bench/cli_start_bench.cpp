// What a start of the built vlx880gw-update costs, as a script on a line PC runs it: the
// program started as a child, its peak resident set (the kernel's high-water mark of the
// child, from wait4) and its wall time, for runs that need no unit (--version, --check of an
// update folder) and for the PDF report, whose toolkit is the report program's alone.
// Counters:
//   peak_rss_kb   the largest resident set of the updater (for --pdf: of the updater or the
//                 report program it started, whichever is larger)
//   wall_ms       from the start to the end of the child
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

extern char** environ;

namespace {

struct Ran {
  long peak_rss_kb = 0;
  double wall_ms = 0;
  int status = -1;
};

// Runs `argv` with its output thrown away; the peak resident set of it and its children.
Ran Run(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  Ran ran;
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.peak_rss_kb = usage.ru_maxrss;
  }
  ran.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

// An update folder that --check accepts: blocks 0 to 32 of a made-up image.
const vlx::test::TempFolder& UpdateFolder() {
  static const vlx::test::TempFolder folder;
  static const bool made = [] {
    std::ofstream(folder.Join("UpDateMng.txt"), std::ios::binary) << "#T# Bench\r\n#V# 1.0\r\n#D# EU\r\n#S# 0\r\n#E# 32\r\n";
    std::ofstream(folder.Join("VLX880GW_RF_Firm.bin"), std::ios::binary) << std::string(32 * 1024, '\x5a');
    return true;
  }();
  (void)made;
  return folder;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
  Ran last;
  long peak = 0;
  double wall = 0;
  for (auto _ : state) {
    last = Run(argv);
    if (last.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(last.status)).c_str());
      return;
    }
    peak = std::max(peak, last.peak_rss_kb);
    wall += last.wall_ms;
  }
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
  state.counters["wall_ms"] = wall / static_cast<double>(state.iterations());
}

void BM_Version(benchmark::State& state) { Measure(state, {VLX_UPDATE_PROGRAM, "--version"}); }
BENCHMARK(BM_Version)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
  Measure(state, {VLX_UPDATE_PROGRAM, "--check", "--dir", UpdateFolder().path().string()});
}
BENCHMARK(BM_Check)->Iterations(5)->Unit(benchmark::kMillisecond);

// One run's record, then its report as PDF (the report program starts Qt).
void BM_PdfReport(benchmark::State& state) {
  const vlx::test::TempFolder folder;
  const std::string db = folder.Join("h.sqlite3");
  // A record without a unit: the run finds none, and is recorded so.
  Run({VLX_UPDATE_PROGRAM, "--dir", UpdateFolder().path().string(), "--port", "/nonexistent/tty", "--history-db", db});
  Measure(state, {VLX_UPDATE_PROGRAM, "--history-db", db, "--report", "1", "--pdf", folder.Join("r.pdf")});
}
BENCHMARK(BM_PdfReport)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
