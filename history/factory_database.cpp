#include "history/factory_database.h"

#include <libpq-fe.h>

#include <array>
#include <charconv>

#include "history/factory_url.h"
#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// Made once by whichever station comes first; the advisory lock keeps two stations that start
// together from both trying to make it (the second would fail on the catalog's unique keys).
constexpr const char* kCreateTable = R"sql(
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

// The record's fields in the order of the parameters below and of the columns read back.
constexpr int kFields = 25;

constexpr const char* kInsert =
    "INSERT INTO vlx880gw_history (uid, station_record_id, time_utc, host, user_name, program, "
    "program_version, station, device, usb_serial, serial_number, region, title, version, "
    "image_sha256, first_block, end_block, outcome, code, warnings, blocks_sent, blocks_verified, "
    "steps, step_total, duration_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, "
    "$13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24, $25) ON CONFLICT (uid) DO NOTHING";

constexpr const char* kSelect =
    "SELECT uid, id, time_utc, host, user_name, program, program_version, station, device, "
    "usb_serial, serial_number, region, title, version, image_sha256, first_block, end_block, "
    "outcome, code, warnings, blocks_sent, blocks_verified, steps, step_total, duration_ms "
    "FROM vlx880gw_history "
    "WHERE ($1::bigint IS NULL OR serial_number = $1::bigint) AND ($2::text IS NULL OR time_utc >= $2::text) "
    "ORDER BY time_utc, id";

struct ResultClear {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// libpq's messages end in a newline and may run over several lines; a sentence needs one.
std::string OneLine(const char* message, const ResourceModule& texts) {
  std::string text = message != nullptr ? message : "";
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? TableText(texts, kStrFactoryNoReason) : text;
}

std::string Reason(PGconn* connection, const PGresult* result, const ResourceModule& texts) {
  if (result != nullptr && *PQresultErrorMessage(result) != '\0') return OneLine(PQresultErrorMessage(result), texts);
  return OneLine(PQerrorMessage(connection), texts);
}

// The server's notices ("relation already exists, skipping") would go to standard error; the
// history layer reports only through its results.
void IgnoreNotice(void*, const char*) {}

bool Succeeded(const PGresult* result, ExecStatusType wanted) {
  return result != nullptr && PQresultStatus(result) == wanted;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// One record as the insert's parameters; nullopt stands for SQL NULL.
std::array<std::optional<std::string>, kFields> Parameters(const HistoryRecord& r) {
  auto optional_number = [](const auto& value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    return Number(*value);
  };
  return {r.uid,
          Number(r.id),
          r.time_utc,
          r.host,
          r.user,
          r.program,
          r.program_version,
          std::string(r.station ? "true" : "false"),
          r.device,
          r.usb_serial,
          optional_number(r.serial_number),
          r.region,
          r.title,
          r.version,
          r.image_sha256,
          Number(r.first_block),
          Number(r.end_block),
          r.outcome,
          optional_number(r.code),
          r.warnings,
          Number(r.blocks_sent),
          Number(r.blocks_verified),
          Number(r.steps),
          Number(r.step_total),
          Number(r.duration_ms)};
}

template <typename Integer>
Integer IntegerAt(const PGresult* result, int row, int column) {
  const char* text = PQgetvalue(result, row, column);
  Integer value{};
  std::from_chars(text, text + PQgetlength(result, row, column), value);
  return value;
}

std::string TextAt(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

HistoryRecord RecordAt(const PGresult* result, int row) {
  HistoryRecord r;
  int c = 0;
  auto null_next = [&] { return PQgetisnull(result, row, c) != 0; };
  r.uid = TextAt(result, row, c++);
  r.id = IntegerAt<std::int64_t>(result, row, c++);
  r.time_utc = TextAt(result, row, c++);
  r.host = TextAt(result, row, c++);
  r.user = TextAt(result, row, c++);
  r.program = TextAt(result, row, c++);
  r.program_version = TextAt(result, row, c++);
  r.station = TextAt(result, row, c++) == "t";
  r.device = TextAt(result, row, c++);
  r.usb_serial = TextAt(result, row, c++);
  if (!null_next()) r.serial_number = IntegerAt<std::uint32_t>(result, row, c);
  ++c;
  r.region = TextAt(result, row, c++);
  r.title = TextAt(result, row, c++);
  r.version = TextAt(result, row, c++);
  if (!null_next()) r.image_sha256 = TextAt(result, row, c);
  ++c;
  r.first_block = IntegerAt<std::int32_t>(result, row, c++);
  r.end_block = IntegerAt<std::int32_t>(result, row, c++);
  r.outcome = TextAt(result, row, c++);
  if (!null_next()) r.code = IntegerAt<std::int32_t>(result, row, c);
  ++c;
  r.warnings = TextAt(result, row, c++);
  r.blocks_sent = IntegerAt<std::int32_t>(result, row, c++);
  r.blocks_verified = IntegerAt<std::int32_t>(result, row, c++);
  r.steps = IntegerAt<std::int32_t>(result, row, c++);
  r.step_total = IntegerAt<std::int32_t>(result, row, c++);
  r.duration_ms = IntegerAt<std::int64_t>(result, row, c++);
  return r;
}

template <std::size_t N>
Result ExecWithParameters(PGconn* connection, const char* sql, const std::array<std::optional<std::string>, N>& values) {
  std::array<const char*, N> pointers{};
  for (std::size_t i = 0; i < N; ++i) pointers[i] = values[i] ? values[i]->c_str() : nullptr;
  return Result(PQexecParams(connection, sql, static_cast<int>(N), nullptr, pointers.data(), nullptr, nullptr, 0));
}

}  // namespace

FactoryDatabase::FactoryDatabase(PGconn* connection, std::string server, const ResourceModule& texts)
    : connection_(connection), server_(std::move(server)), texts_(texts) {}

FactoryDatabase::~FactoryDatabase() { PQfinish(connection_); }

std::unique_ptr<FactoryDatabase> FactoryDatabase::Connect(std::string_view url, const ResourceModule& texts,
                                                          std::string& problem) {
  problem = FactoryUrlProblem(url, texts);
  if (!problem.empty()) return nullptr;
  const std::string server = FactoryServerName(url);
  const std::string dbname(url);
  const std::string connect_timeout = std::to_string(kFactoryConnectTimeoutSeconds);
  const std::string network_timeout = std::to_string(kFactoryNetworkTimeoutMs);
  // The URL comes first and is expanded; the settings after it override what it says, so
  // that no URL can make a station wait longer on an unreachable server.
  const char* keywords[] = {"dbname", "connect_timeout", "tcp_user_timeout", "client_encoding",
                            "application_name", nullptr};
  const char* values[] = {dbname.c_str(), connect_timeout.c_str(), network_timeout.c_str(), "UTF8",
                          "vlx880gw", nullptr};
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  if (connection == nullptr) {
    problem = TableText(texts, kStrFactoryOutOfMemory, {server});
    return nullptr;
  }
  std::unique_ptr<FactoryDatabase> database(new FactoryDatabase(connection, server, texts));
  PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
  if (PQstatus(connection) != CONNECTION_OK) {
    const std::string reason = OneLine(PQerrorMessage(connection), texts);
    if (PQconnectionNeedsPassword(connection)) {
      problem = TableText(texts, kStrFactoryNoPassword, {server});
    } else if (PQconnectionUsedPassword(connection)) {
      problem = TableText(texts, kStrFactoryPasswordRefused, {server, reason});
    } else {
      problem = TableText(texts, kStrFactoryNotReached, {server, reason});
    }
    return nullptr;
  }
  const Result created(PQexec(connection, kCreateTable));
  if (!Succeeded(created.get(), PGRES_COMMAND_OK)) {
    problem = TableText(texts, kStrFactoryNoTable, {server, Reason(connection, created.get(), texts)});
    return nullptr;
  }
  return database;
}

bool FactoryDatabase::connected() const { return PQstatus(connection_) == CONNECTION_OK; }

bool FactoryDatabase::Send(std::span<const HistoryRecord> records, std::string& problem) {
  for (const HistoryRecord& r : records) {
    if (r.uid.empty()) {
      problem = TableText(texts_, kStrFactoryNoUid, {std::to_string(r.id), server_});
      return false;
    }
  }
  auto failed = [&](const PGresult* result) {
    problem = TableText(texts_, kStrFactoryNotSent, {server_, Reason(connection_, result, texts_)});
    PQclear(PQexec(connection_, "ROLLBACK"));
    return false;
  };
  const Result begun(PQexec(connection_, "BEGIN"));
  if (!Succeeded(begun.get(), PGRES_COMMAND_OK)) return failed(begun.get());
  for (const HistoryRecord& r : records) {
    const Result inserted = ExecWithParameters(connection_, kInsert, Parameters(r));
    if (!Succeeded(inserted.get(), PGRES_COMMAND_OK)) return failed(inserted.get());
  }
  const Result committed(PQexec(connection_, "COMMIT"));
  if (!Succeeded(committed.get(), PGRES_COMMAND_OK)) return failed(committed.get());
  return true;
}

std::vector<HistoryRecord> FactoryDatabase::Read(const FactoryHistoryFilter& filter, std::string& problem) {
  std::array<std::optional<std::string>, 2> values;
  if (filter.serial_number) values[0] = Number(*filter.serial_number);
  if (!filter.since.empty()) values[1] = filter.since;
  const Result result = ExecWithParameters(connection_, kSelect, values);
  if (!Succeeded(result.get(), PGRES_TUPLES_OK)) {
    problem = TableText(texts_, kStrFactoryNotRead, {server_, Reason(connection_, result.get(), texts_)});
    return {};
  }
  std::vector<HistoryRecord> records;
  const int rows = PQntuples(result.get());
  records.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) records.push_back(RecordAt(result.get(), row));
  return records;
}

std::vector<HistoryRecord> ReadFactoryHistory(std::string_view url, const FactoryHistoryFilter& filter,
                                              const ResourceModule& texts, std::string& problem) {
  const std::unique_ptr<FactoryDatabase> database = FactoryDatabase::Connect(url, texts, problem);
  if (!database) return {};
  return database->Read(filter, problem);
}

}  // namespace vlx
