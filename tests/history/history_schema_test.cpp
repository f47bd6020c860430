// The local history's schema ladder: what it makes is the field table's record, and a file the
// release before the ladder made is read as it was and appended to.
#include "history/history_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/record_fields.h"
#include "resources/resource_reader.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/file_bytes.h"

#ifndef VLX_HISTORY_FIXTURES
#error "VLX_HISTORY_FIXTURES must name the folder of the history fixtures"
#endif

namespace vlx {
namespace {

struct Column {
  std::string name;
  std::string type;  // as CREATE TABLE gives it, constraints included
  friend bool operator==(const Column&, const Column&) = default;
};

std::ostream& operator<<(std::ostream& out, const Column& c) { return out << c.name << " " << c.type; }

// The columns every step of the ladder leaves, read back from SQLite's own account of them.
std::vector<Column> LadderColumns() {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  for (const SchemaStep& step : LocalSchemaSteps()) {
    EXPECT_EQ(sqlite3_exec(db, std::string(step.sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << step.version;
  }
  std::vector<Column> columns;
  sqlite3_stmt* info = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('records')", -1, &info, nullptr);
  while (sqlite3_step(info) == SQLITE_ROW) {
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
    if (sqlite3_column_int(info, 3) != 0) type += " PRIMARY KEY AUTOINCREMENT";
    if (sqlite3_column_int(info, 2) != 0) type += " NOT NULL";
    columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(info, 0)), type});
  }
  sqlite3_finalize(info);
  sqlite3_close(db);
  return columns;
}

// The ladder's released steps cannot be made from the field table (they must never change),
// so the two are held together here: a field without its step, or a step that gives a column
// another type than its field says, fails.
TEST(HistorySchema, TheLadderMakesTheFieldTablesColumns) {
  std::vector<Column> expected;
  for (const RecordField& field : RecordFields()) {
    std::string type(field.sqlite_type);
    // SQLite lists UNIQUE as an index of its own, not in the column's type.
    if (const std::size_t unique = type.find(" UNIQUE"); unique != std::string::npos) type.erase(unique);
    expected.push_back({std::string(ColumnName(field, RecordStore::kLocal)), type});
  }
  expected.push_back({"sent_at", "TEXT"});  // the store's own: when the factory database took it
  EXPECT_EQ(LadderColumns(), expected);
}

TEST(HistorySchema, StepsAreNumberedOnceInOrder) {
  const std::span<const SchemaStep> steps = LocalSchemaSteps();
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].version, static_cast<int>(i) + 1);
  EXPECT_EQ(LocalSchemaVersion(), static_cast<int>(steps.size()));
  const SchemaStep ladder[] = {{1, "a"}, {2, "b"}, {3, "c"}};
  const struct {
    int version;
    std::size_t first;  // index of the first step still to run
    std::size_t count;
  } cases[] = {{0, 0, 3}, {1, 1, 2}, {2, 2, 1}, {3, 3, 0}, {9, 3, 0}};
  for (const auto& c : cases) {
    const std::span<const SchemaStep> left = StepsAfter(ladder, c.version);
    EXPECT_EQ(left.size(), c.count) << c.version;
    if (!left.empty()) {
      EXPECT_EQ(left.front().sql, ladder[c.first].sql) << c.version;
    }
  }
  EXPECT_EQ(LatestVersion(ladder), 3);
}

// tests/history/fixtures/history_v1.sqlite3: made by make_history_v1.py beside it, with the
// statements of the release before the ladder. Its three records, as that release stored them.
std::vector<HistoryRecord> FixtureRecords() {
  HistoryRecord a;
  a.id = 1;
  a.uid = "00112233445566778899aabbccddeeff";
  a.time_utc = "2026-12-17T08:00:01.123Z";
  a.host = "line-3";
  a.user = "operator";
  a.program = "VLX880GW_Ostrevin";
  a.program_version = "1.0.0";
  a.station = true;
  a.device = "/dev/ttyACM2";
  a.usb_serial = "A1B2-2";
  a.serial_number = 0xF0012345u;
  a.region = "JP";
  a.title = "RF モジュール";
  a.version = "2.01";
  a.image_sha256 = std::string(64, 'a');
  a.first_block = 2;
  a.end_block = 33;
  a.outcome = "succeeded";
  a.code = 0;
  a.warnings =
      R"([{"block":7,"kind":"verify_retry","request":"0x43","status":null,"text":"block 7 verified on the second try"},)"
      R"({"block":null,"kind":"may_run_old_firmware","request":null,"status":null,"text":"the unit may still run its old firmware"}])";
  a.blocks_sent = 31;
  a.blocks_verified = 31;
  a.steps = 64;
  a.step_total = 64;
  a.duration_ms = 61235;
  HistoryRecord b;
  b.id = 2;
  b.uid = "ffeeddccbbaa99887766554433221100";
  b.time_utc = "2026-12-17T08:05:00.000Z";
  b.host = "desk-1";
  b.user = "tech";
  b.program = "vlx880gw-update";
  b.program_version = "1.0.0";
  b.title = "RF module";
  b.version = "2.01";
  b.first_block = 2;
  b.end_block = 33;
  b.outcome = "no_unit";
  b.warnings = "[]";
  b.step_total = 64;
  b.duration_ms = 5012;
  HistoryRecord c = a;
  c.id = 3;
  c.uid = "0123456789abcdef0123456789abcdef";
  c.time_utc = "2026-12-17T09:00:00.500Z";
  c.program = "vlx880gw-update";
  c.station = false;
  c.device = "/dev/ttyACM0";
  c.usb_serial = "A1B2-0";
  c.serial_number = 0x40012345u;
  c.region = "EU";
  c.title = "RF module";
  c.image_sha256 = std::string(64, 'b');
  c.outcome = "update_failed";
  c.code = -7;
  c.warnings = R"([{"block":3,"kind":"sum_mismatch","request":null,"status":null,"text":"x"}])";
  c.blocks_sent = 12;
  c.blocks_verified = 11;
  c.steps = 25;
  c.duration_ms = 20999;
  return {a, b, c};
}

class ReleasedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(VLX_HISTORY_FIXTURES) / "history_v1.sqlite3", path_);
  }
  std::unique_ptr<ResourceModule> texts_ = LoadBuiltInResources();
  test::TempFolder folder_;
  std::string path_ = folder_.Join("history.sqlite3");
};

TEST_F(ReleasedFile, IsListedAsItWasAndLeftUnchanged) {
  const std::string before = test::ReadBytes(path_);
  HistoryStore store(path_, *texts_);
  std::string problem;
  EXPECT_EQ(store.List({}, problem), FixtureRecords());
  EXPECT_EQ(problem, "");
  EXPECT_EQ(test::ReadBytes(path_), before);
}

TEST_F(ReleasedFile, IsAppendedToAndKeepsItsQueue) {
  HistoryStore store(path_, *texts_);
  HistoryRecord added = FixtureRecords()[0];
  added.time_utc = "2026-12-18T10:00:00.000Z";
  const HistoryAppendResult appended = store.Append(added);
  ASSERT_TRUE(appended.stored) << appended.problem;
  EXPECT_EQ(appended.id, 4);

  HistoryStore reader(path_, *texts_);
  std::string problem;
  std::vector<HistoryRecord> all = reader.List({}, problem);
  ASSERT_EQ(all.size(), 4u) << problem;
  const HistoryRecord last = all.back();
  all.pop_back();
  EXPECT_EQ(all, FixtureRecords()) << "every old record and value as it was";
  added.id = 4;
  added.uid = last.uid;
  EXPECT_EQ(last, added);

  // The third was sent by the release before; the others still wait, the new one among them.
  std::vector<std::int64_t> waiting;
  for (const HistoryRecord& r : reader.Unsent(10, problem)) waiting.push_back(r.id);
  EXPECT_EQ(waiting, (std::vector<std::int64_t>{1, 2, 4})) << problem;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), LocalSchemaVersion());
  sqlite3_finalize(version);
  sqlite3_close(db);
}

}  // namespace
}  // namespace vlx
