// --history over a history of 200,000 records, in each form (the argument: 0 table, 1 JSON
// Lines, 2 CSV), through the command's own listing (the store's read and the writers) into a
// stream that only counts. The listing holds one record at a time, so its memory does not grow
// with the history. Counters:
//   peak_rss_mb         the process's peak resident memory after the listing (aim: under 30)
//   first_line_ms       from the start of the listing to its first record's line
//   records             records listed (200,000)
// The history is made once per process, in one transaction, before the first measurement.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/history_listing.h"
#include "history/history_store.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"

namespace {

constexpr int kRecords = 200'000;

// Counts what it is given and keeps none of it, as a pipe to another program would.
class CountingBuffer final : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct History {
  History() {
    const std::unique_ptr<vlx::ResourceModule> texts = vlx::LoadBuiltInResources();
    vlx::HistoryRecord r;
    r.time_utc = "2026-12-17T08:00:00.000Z";
    r.host = "line-3";
    r.user = "operator";
    r.program = "VLX880GW_Ostrevin";
    r.program_version = "1.0.0";
    r.station = true;
    r.device = "/dev/ttyACM0";
    r.serial_number = 0x40012345u;
    r.region = "JP";
    r.title = "RF module";
    r.version = "2.01";
    r.image_sha256 = std::string(64, 'a');
    r.end_block = 32;
    r.outcome = "succeeded";
    r.code = 0;
    r.warnings = R"([{"block":7,"kind":"verify_retry","request":null,"status":null,"text":"retried"}])";
    r.blocks_sent = r.blocks_verified = 32;
    r.steps = r.step_total = 64;
    r.duration_ms = 61234;
    {
      vlx::HistoryStore store(path, *texts);
      store.Append(r);
    }
    // The rest copied from the first in one transaction: a store appends one per run.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecords) +
        ") INSERT INTO records (uid, time_utc, host, user, program, program_version, station, device, usb_serial,"
        " serial_number, region, title, version, image_sha256, first_block, end_block, outcome, code, warnings,"
        " blocks_sent, blocks_verified, steps, step_total, duration_ms) SELECT lower(hex(randomblob(16))), time_utc,"
        " host, user, program, program_version, station, device, usb_serial, serial_number + i, region, title,"
        " version, image_sha256, first_block, end_block, outcome, code, warnings, blocks_sent, blocks_verified,"
        " steps, step_total, duration_ms + i FROM records, n WHERE records.id = 1";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  vlx::test::TempFolder folder;
  std::string path = folder.Join("history.sqlite3");
};

void BM_HistoryListing(benchmark::State& state) {
  static const History history;
  const std::unique_ptr<vlx::ResourceModule> texts = vlx::LoadBuiltInResources();
  const auto form = static_cast<vlx::cli::HistoryListing::Form>(state.range(0));
  std::size_t records = 0;
  double first_line_ms = 0;
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    vlx::cli::HistoryListing listing(out, form, *texts);
    vlx::HistoryStore store(history.path, *texts);
    std::string problem;
    std::string remark;
    records = 0;
    const auto start = std::chrono::steady_clock::now();
    store.Read(
        {},
        [&](vlx::HistoryRecord&& r) {
          listing.Add(r);
          if (records++ == 0) {
            first_line_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          }
        },
        problem, remark);
    listing.Finish();
    benchmark::DoNotOptimize(buffer.bytes);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["first_line_ms"] = first_line_ms;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_HistoryListing)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
