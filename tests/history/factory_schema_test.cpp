// The factory table as database administrators and older releases leave it: a table made by the
// first release keeps every value and takes new records; a newer one is refused and left as it
// is; each role does what its grants allow and is told what it lacks; a table of another shape
// is named as such.
#include "history/factory_schema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/factory_database.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/postgres_server.h"
#include "tests/history/support/sample_record.h"
#include "tests/history/support/server_session.h"

namespace vlx {
namespace {

using test::AsRole;
using test::EnglishTexts;
using test::SampleRecord;
using test::ServerSession;

// The first release's table, word for word as it made it on its first connection.
constexpr const char* kFirstReleaseTable = R"sql(
SELECT pg_advisory_xact_lock(880880);
CREATE TABLE IF NOT EXISTS vlx880gw_history (
  id bigserial PRIMARY KEY,
  uid text NOT NULL UNIQUE,
  station_record_id bigint NOT NULL,
  time_utc text NOT NULL,
  host text NOT NULL,
  user_name text NOT NULL,
  program text NOT NULL,
  program_version text NOT NULL,
  station boolean NOT NULL,
  device text NOT NULL,
  usb_serial text NOT NULL,
  serial_number bigint,
  region text NOT NULL,
  title text NOT NULL,
  version text NOT NULL,
  image_sha256 text,
  first_block integer NOT NULL,
  end_block integer NOT NULL,
  outcome text NOT NULL,
  code integer,
  warnings text NOT NULL,
  blocks_sent integer NOT NULL,
  blocks_verified integer NOT NULL,
  steps integer NOT NULL,
  step_total integer NOT NULL,
  duration_ms bigint NOT NULL,
  received_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS vlx880gw_history_unit ON vlx880gw_history (serial_number, time_utc);
)sql";

// Two records as the first release's stations sent them: one with every value, one of a run
// that found no unit (its optional values NULL).
constexpr const char* kFirstReleaseRecords = R"sql(
INSERT INTO vlx880gw_history (uid, station_record_id, time_utc, host, user_name, program, program_version,
  station, device, usb_serial, serial_number, region, title, version, image_sha256, first_block, end_block,
  outcome, code, warnings, blocks_sent, blocks_verified, steps, step_total, duration_ms) VALUES
('0123456789abcdef0123456789abcdef', 41, '2026-12-01T08:00:01.123Z', 'line-3', 'operator', 'vlx880gw-update',
  '1.0.0', true, '/dev/ttyACM0', 'A1B2-0', 4294967295, 'JP', 'RF module update 日本', '2.01',
  'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 2, 33, 'update_failed', -2147483648,
  '[{"block":3,"kind":"sum_mismatch"}]', 31, 30, 60, 70, 9000000000),
('fedcba9876543210fedcba9876543210', 42, '2026-12-01T09:00:00.000Z', 'line-3', 'operator', 'VLX880GW_Ostrevin',
  '1.0.0', false, '', '', NULL, '', '', '', NULL, 0, 0, 'no_unit', NULL, '[]', 0, 0, 0, 0, 12);
)sql";

HistoryRecord FirstReleaseFull() {
  HistoryRecord r;
  r.id = 1;
  r.uid = "0123456789abcdef0123456789abcdef";
  r.time_utc = "2026-12-01T08:00:01.123Z";
  r.host = "line-3";
  r.user = "operator";
  r.program = "vlx880gw-update";
  r.program_version = "1.0.0";
  r.station = true;
  r.device = "/dev/ttyACM0";
  r.usb_serial = "A1B2-0";
  r.serial_number = 0xFFFFFFFFu;
  r.region = "JP";
  r.title = "RF module update 日本";
  r.version = "2.01";
  r.image_sha256 = std::string(64, 'a');
  r.first_block = 2;
  r.end_block = 33;
  r.outcome = "update_failed";
  r.code = -2147483647 - 1;
  r.warnings = R"([{"block":3,"kind":"sum_mismatch"}])";
  r.blocks_sent = 31;
  r.blocks_verified = 30;
  r.steps = 60;
  r.step_total = 70;
  r.duration_ms = 9'000'000'000;
  return r;
}

HistoryRecord FirstReleaseBare() {
  HistoryRecord r;
  r.id = 2;
  r.uid = "fedcba9876543210fedcba9876543210";
  r.time_utc = "2026-12-01T09:00:00.000Z";
  r.host = "line-3";
  r.user = "operator";
  r.program = "VLX880GW_Ostrevin";
  r.program_version = "1.0.0";
  r.outcome = "no_unit";
  r.warnings = "[]";
  r.duration_ms = 12;
  return r;
}

HistoryRecord NewRecord(int n) {
  HistoryRecord r = SampleRecord(n);
  r.id = 100 + n;
  r.uid = "new-station-" + std::to_string(n);
  r.time_utc = "2026-12-20T08:00:0" + std::to_string(n) + ".000Z";
  return r;
}

// A database of the test's own with the first release's table and records, made by its owner.
std::string FirstReleaseDatabase(test::PostgresServer& server, const std::string& name) {
  std::string why;
  const std::string url = server.FreshDatabaseUrl(name, why);
  EXPECT_NE(url, "") << why;
  ServerSession owner(url);
  EXPECT_EQ(owner.Run(std::string("BEGIN;") + kFirstReleaseTable + "COMMIT;"), "");
  EXPECT_EQ(owner.Run(kFirstReleaseRecords), "");
  return url;
}

// A login role of the cluster (roles are the cluster's, not a database's: each test names its own).
void MakeRole(const std::string& url, const std::string& role, const std::string& grants) {
  ServerSession owner(url);
  ASSERT_EQ(owner.Run("CREATE ROLE " + role + " LOGIN"), "");
  if (!grants.empty()) {
    ASSERT_EQ(owner.Run("GRANT " + grants + " ON vlx880gw_history TO " + role), "");
  }
}

std::string Comment(const std::string& url) {
  return ServerSession(url).Value("SELECT obj_description('vlx880gw_history'::regclass, 'pg_class')");
}

TEST(FactorySchema, ReadsTheVersionFromTheTablesComment) {
  struct Case {
    const char* comment;
    int version;
  };
  const Case cases[] = {
      {"", 1},  // the first release wrote none
      {"line 3, kept by the quality office", 1},
      {"vlx880gw_history schema 2", 2},
      {"vlx880gw_history schema 17", 17},
      {"vlx880gw_history schema two", 0},
      {"vlx880gw_history schema 0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FactoryVersionOfComment(c.comment), c.version) << c.comment;
  EXPECT_EQ(FactoryVersionOfComment(FactoryVersionComment(kFactorySchemaVersion)), kFactorySchemaVersion);
}

// The owner of a table the first release made: the listing changes nothing; the first send
// brings the table to this version, and every value stays as it was.
TEST(FactorySchema, ATableOfTheFirstReleaseKeepsEveryValueAndTakesNewRecords) {
  VLX_SHARED_POSTGRES(server);
  const std::string url = FirstReleaseDatabase(*server, "first_release_owner");
  ASSERT_NE(url, "");
  std::string problem;
  const std::vector<HistoryRecord> listed = ReadFactoryHistory(url, {}, EnglishTexts(), problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], FirstReleaseFull());
  EXPECT_EQ(listed[1], FirstReleaseBare());
  EXPECT_EQ(Comment(url), "NULL") << "a listing never changes the table";

  auto database = FactoryDatabase::Connect(url, EnglishTexts(), problem);
  ASSERT_NE(database, nullptr) << problem;
  EXPECT_EQ(Comment(url), FactoryVersionComment(kFactorySchemaVersion));
  const HistoryRecord added[] = {NewRecord(1), NewRecord(2)};
  ASSERT_TRUE(database->Send(added, problem)) << problem;

  const std::vector<HistoryRecord> all = database->Read({}, problem);
  ASSERT_EQ(all.size(), 4u) << problem;
  EXPECT_EQ(all[0], FirstReleaseFull());
  EXPECT_EQ(all[1], FirstReleaseBare());
  EXPECT_GT(all[2].id, 2) << "the numbering goes on after the first release's";
  EXPECT_GT(all[3].id, all[2].id);
  for (std::size_t i = 0; i < 2; ++i) {
    HistoryRecord expected = added[i];
    expected.id = all[2 + i].id;
    EXPECT_EQ(all[2 + i], expected);
  }
  // A second connection finds the table at this version and takes no step again.
  EXPECT_NE(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr) << problem;
  EXPECT_EQ(ServerSession(url).Value("SELECT count(*) FROM vlx880gw_history"), "4");
}

// Any role that may INSERT can write what no program writes: a serial number beyond 32 bits is
// listed as the server holds it, never as 0, and a nesting no program writes stays text.
TEST(FactorySchema, ValuesNoProgramWritesAreShownAsStored) {
  VLX_SHARED_POSTGRES(server);
  const std::string url = FirstReleaseDatabase(*server, "out_of_range");
  ASSERT_NE(url, "");
  ASSERT_EQ(ServerSession(url).Run("UPDATE vlx880gw_history SET serial_number = 1099511627776, "
                                   "warnings = repeat('[', 50000) WHERE station_record_id = 41"),
            "");
  std::string problem;
  const std::vector<HistoryRecord> listed = ReadFactoryHistory(url, {}, EnglishTexts(), problem);
  ASSERT_EQ(listed.size(), 2u) << problem;
  EXPECT_FALSE(listed[0].serial_number.has_value());
  const std::vector<std::pair<std::string, std::string>> kept = {{"serial_number", "1099511627776"}};
  EXPECT_EQ(listed[0].out_of_range, kept);
  EXPECT_EQ(listed[0].warnings, std::string(50000, '['));
}

// A station's role that may only SELECT and INSERT on a first-release table: it may not bring
// the table up, and the first release's numbering needs a grant of its own, which it is told.
TEST(FactorySchema, AStationRoleUsesAFirstReleaseTableAsItFindsIt) {
  VLX_SHARED_POSTGRES(server);
  const std::string url = FirstReleaseDatabase(*server, "first_release_station");
  ASSERT_NE(url, "");
  MakeRole(url, "first_station", "SELECT, INSERT");
  const std::string station = AsRole(url, "first_station");
  std::string problem;
  EXPECT_EQ(FactoryDatabase::Connect(station, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("GRANT USAGE ON SEQUENCE public.vlx880gw_history_id_seq TO first_station;"), std::string::npos)
      << problem;
  EXPECT_EQ(Comment(url), "NULL") << "left as it was";

  ASSERT_EQ(ServerSession(url).Run("GRANT USAGE ON SEQUENCE vlx880gw_history_id_seq TO first_station"), "");
  auto database = FactoryDatabase::Connect(station, EnglishTexts(), problem);
  ASSERT_NE(database, nullptr) << problem;
  const HistoryRecord added[] = {NewRecord(3)};
  ASSERT_TRUE(database->Send(added, problem)) << problem;
  const std::vector<HistoryRecord> all = database->Read({}, problem);
  ASSERT_EQ(all.size(), 3u) << problem;
  EXPECT_EQ(all[0], FirstReleaseFull());
  EXPECT_EQ(all[2].uid, added[0].uid);
  EXPECT_EQ(Comment(url), "NULL") << "only the owner brings the table up";
}

// A table a newer program made: refused for sending and for listing, with both versions named,
// and not touched.
TEST(FactorySchema, ANewerTableIsRefusedAndLeftAsItIs) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("newer_table", problem);
  ASSERT_NE(url, "") << problem;
  ASSERT_NE(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr) << problem;
  const std::string newer = FactoryVersionComment(kFactorySchemaVersion + 1);
  ServerSession owner(url);
  ASSERT_EQ(owner.Run("ALTER TABLE vlx880gw_history ADD COLUMN operator_badge text; "
                      "COMMENT ON TABLE vlx880gw_history IS '" + newer + "'"),
            "");
  const std::string says = "has schema version " + std::to_string(kFactorySchemaVersion + 1) +
                           ", and this program knows versions up to " + std::to_string(kFactorySchemaVersion);
  for (const FactoryUse use : {FactoryUse::kSend, FactoryUse::kList}) {
    EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem, use), nullptr);
    EXPECT_NE(problem.find(says), std::string::npos) << problem;
    EXPECT_NE(problem.find("left as it is"), std::string::npos) << problem;
  }
  EXPECT_EQ(Comment(url), newer);
  EXPECT_EQ(owner.Value("SELECT count(*) FROM vlx880gw_history"), "0");
}

// The roles a database administrator gives: a station's (SELECT, INSERT) sends and lists, a
// reader's (SELECT) lists and is told what sending would need, a role with nothing is told
// what reading needs. None of them may create in the schema.
TEST(FactoryRoles, EachRoleDoesWhatItsGrantsAllow) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("roles", problem);
  ASSERT_NE(url, "") << problem;
  ASSERT_NE(FactoryDatabase::Connect(url, EnglishTexts(), problem), nullptr) << "the owner makes the table: " << problem;
  MakeRole(url, "line_station", "SELECT, INSERT");
  MakeRole(url, "line_reader", "SELECT");
  MakeRole(url, "line_visitor", "");

  struct Case {
    const char* role;
    FactoryUse use;
    const char* says;  // empty: the connection serves
  };
  const Case cases[] = {
      {"line_station", FactoryUse::kSend, ""},
      {"line_station", FactoryUse::kList, ""},
      {"line_reader", FactoryUse::kList, ""},
      {"line_reader", FactoryUse::kSend, "GRANT SELECT, INSERT ON vlx880gw_history TO line_reader;"},
      {"line_visitor", FactoryUse::kList, "GRANT SELECT ON vlx880gw_history TO line_visitor;"},
      {"line_visitor", FactoryUse::kSend, "GRANT SELECT, INSERT ON vlx880gw_history TO line_visitor;"},
  };
  for (const Case& c : cases) {
    auto database = FactoryDatabase::Connect(AsRole(url, c.role), EnglishTexts(), problem, c.use);
    if (*c.says == '\0') {
      EXPECT_NE(database, nullptr) << c.role << ": " << problem;
    } else {
      EXPECT_EQ(database, nullptr) << c.role;
      EXPECT_NE(problem.find(c.says), std::string::npos) << c.role << ": " << problem;
      EXPECT_EQ(problem.find("no history table"), std::string::npos) << problem;
    }
  }

  auto station = FactoryDatabase::Connect(AsRole(url, "line_station"), EnglishTexts(), problem);
  ASSERT_NE(station, nullptr) << problem;
  const HistoryRecord sent[] = {NewRecord(1)};
  ASSERT_TRUE(station->Send(sent, problem)) << problem;
  const std::vector<HistoryRecord> read =
      ReadFactoryHistory(AsRole(url, "line_reader"), {}, EnglishTexts(), problem);
  ASSERT_EQ(read.size(), 1u) << problem;
  EXPECT_EQ(read[0].uid, sent[0].uid);
}

// Without a table, a role that may not create one is told so, and a listing says there is
// nothing to list from; neither makes anything.
TEST(FactoryRoles, NoTableAndNoRightToMakeIt) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("no_table", problem);
  ASSERT_NE(url, "") << problem;
  MakeRole(url, "empty_station", "");
  const std::string station = AsRole(url, "empty_station");
  EXPECT_EQ(FactoryDatabase::Connect(station, EnglishTexts(), problem), nullptr);
  EXPECT_NE(problem.find("has no history table (vlx880gw_history), and the role empty_station may not make it"),
            std::string::npos)
      << problem;
  EXPECT_TRUE(ReadFactoryHistory(url, {}, EnglishTexts(), problem).empty());
  EXPECT_NE(problem.find("no station has sent a record to it yet"), std::string::npos) << problem;
  EXPECT_EQ(ServerSession(url).Value("SELECT to_regclass('vlx880gw_history')"), "NULL");
}

// A table by the history's name that is not the history: named as such, with what it lacks.
TEST(FactoryRoles, ATableOfAnotherShapeIsNamedWithWhatItLacks) {
  VLX_SHARED_POSTGRES(server);
  std::string problem;
  const std::string url = server->FreshDatabaseUrl("other_shape", problem);
  ASSERT_NE(url, "") << problem;
  ASSERT_EQ(ServerSession(url).Run("CREATE TABLE vlx880gw_history (id bigint, uid text, serial_number text, "
                                   "time_utc text)"),
            "");
  for (const FactoryUse use : {FactoryUse::kSend, FactoryUse::kList}) {
    EXPECT_EQ(FactoryDatabase::Connect(url, EnglishTexts(), problem, use), nullptr);
    EXPECT_NE(problem.find("is not a history table this program can use"), std::string::npos) << problem;
    EXPECT_NE(problem.find("it has no column station_record_id, host, user_name"), std::string::npos) << problem;
    EXPECT_NE(problem.find("its column serial_number is text where bigint is needed"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("no history table"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace vlx
