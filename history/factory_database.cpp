#include "history/factory_database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "history/factory_schema.h"
#include "history/factory_url.h"
#include "history/record_fields.h"
#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// Taken by every step of the ladder, so that two stations that start together neither make
// the table twice (the second would fail on the catalog's unique keys) nor run a step twice.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(880880)";

// What the role and the catalog say of the table, in one statement that takes no lock on it.
constexpr const char* kInspect =
    "SELECT to_regclass('vlx880gw_history') IS NOT NULL, "
    "obj_description(to_regclass('vlx880gw_history'), 'pg_class'), "
    "coalesce((SELECT pg_has_role(relowner, 'USAGE') FROM pg_class WHERE oid = to_regclass('vlx880gw_history')), false), "
    "coalesce(has_schema_privilege(current_schema(), 'CREATE'), false), "
    "coalesce(has_table_privilege(to_regclass('vlx880gw_history'), 'SELECT'), false), "
    "coalesce(has_table_privilege(to_regclass('vlx880gw_history'), 'INSERT'), false), "
    "current_user, quote_ident(current_user)";

// The table's columns, and the sequence its record number still comes from (a table of the
// first version), whose grant an inserting role then needs as well.
constexpr const char* kColumns =
    "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
    "CASE WHEN a.attname = 'id' AND a.attidentity = '' THEN pg_get_serial_sequence('vlx880gw_history', 'id') END "
    "FROM pg_attribute a WHERE a.attrelid = to_regclass('vlx880gw_history') AND a.attnum > 0 AND NOT a.attisdropped "
    "ORDER BY a.attnum";

// Every field of the record by its server column (record_fields.h), in the field table's order.
// On reading, the station's record number gives way to the server's own.
std::string ColumnList(bool reading) {
  std::string list;
  for (const RecordField& field : RecordFields()) {
    if (!list.empty()) list += ", ";
    list += reading && field.source == FieldSource::kLocalId ? std::string_view("id")
                                                              : ColumnName(field, RecordStore::kServer);
  }
  return list;
}

// A record sent twice (its mark lost) is kept once: the server's unique uid.
const std::string& InsertSql() {
  static const std::string sql = [] {
    std::string values;
    for (std::size_t i = 1; i <= RecordFields().size(); ++i) values += (i > 1 ? ", $" : "$") + std::to_string(i);
    return "INSERT INTO vlx880gw_history (" + ColumnList(false) + ") VALUES (" + values + ") ON CONFLICT (uid) DO NOTHING";
  }();
  return sql;
}

// Read through a cursor, a batch at a time: each FETCH is a statement of its own, bounded by
// the statement limit however slowly the records are taken, and the program never holds
// more than one batch.
const std::string& DeclareSql() {
  static const std::string sql =
      "DECLARE vlx880gw_listing NO SCROLL CURSOR FOR SELECT " + ColumnList(true) +
      " FROM vlx880gw_history"
      " WHERE ($1::bigint IS NULL OR serial_number = $1::bigint) AND ($2::text IS NULL OR time_utc >= $2::text)"
      " ORDER BY time_utc, id";
  return sql;
}
constexpr const char* kFetch = "FETCH 500 FROM vlx880gw_listing";

// The server's reasons for a cancelled statement (SQLSTATE).
constexpr std::string_view kLockNotAvailable = "55P03";
constexpr std::string_view kQueryCanceled = "57014";

// libpq's least wait for one server, in seconds.
constexpr std::int64_t kLeastServerWait = 2;

struct ResultClear {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

std::string Reason(PGconn* connection, const PGresult* result, const ResourceModule& texts) {
  if (result != nullptr && *PQresultErrorMessage(result) != '\0') return FactoryReasonText(PQresultErrorMessage(result), texts);
  return FactoryReasonText(PQerrorMessage(connection), texts);
}

// The server's notices ("relation already exists, skipping") would go to standard error; the
// history layer reports only through its results.
void IgnoreNotice(void*, const char*) {}

bool Succeeded(const PGresult* result, ExecStatusType wanted) {
  return result != nullptr && PQresultStatus(result) == wanted;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// A limit in milliseconds as the sentences give it: seconds, with a tenth where it has one.
std::string SecondsText(std::int64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const std::int64_t tenths = (ms % 1000) / 100; tenths != 0) text += "." + std::to_string(tenths);
  return text;
}

// One record as the insert's parameters; nullopt stands for SQL NULL.
std::vector<std::optional<std::string>> Parameters(const HistoryRecord& r) {
  std::vector<std::optional<std::string>> values;
  for (const RecordField& field : RecordFields()) values.push_back(FieldValueAsText(field, GetFieldValue(field, r)));
  return values;
}

std::string TextAt(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

// A row of the listing, through the one way every store builds a record (its values checked
// for their kind and range like any outside input).
HistoryRecord RecordAt(const PGresult* result, int row) {
  const std::span<const RecordField> fields = RecordFields();
  return RecordFromValues([&](std::size_t index) {
    const int column = static_cast<int>(index);
    if (PQgetisnull(result, row, column) != 0) return FieldValueFromText(fields[index], std::nullopt);
    return FieldValueFromText(fields[index],
                              std::string_view(PQgetvalue(result, row, column),
                                               static_cast<std::size_t>(PQgetlength(result, row, column))));
  });
}

Result ExecWithParameters(PGconn* connection, const char* sql, std::span<const std::optional<std::string>> values) {
  std::vector<const char*> pointers;
  pointers.reserve(values.size());
  for (const std::optional<std::string>& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  return Result(PQexecParams(connection, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(), nullptr,
                             nullptr, 0));
}

Result Exec(PGconn* connection, const std::string& sql) { return Result(PQexec(connection, sql.c_str())); }

struct ConnectionFree {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionFree>;

// One attempt at one server of the URL (or at the URL as it stands), waiting up to `seconds`.
// The URL comes first and is expanded; the settings after it override what it says, so that
// no URL can make a station wait longer on an unreachable server.
Connection ConnectOnce(const std::string& url, const FactoryHost& host, std::int64_t seconds) {
  const std::string connect_timeout = std::to_string(seconds);
  const std::string network_timeout = std::to_string(kFactoryNetworkTimeoutMs);
  const std::string keepalive = std::to_string(kFactoryKeepaliveSeconds);
  std::vector<const char*> keywords = {"dbname", "connect_timeout", "tcp_user_timeout", "keepalives",
                                       "keepalives_idle", "keepalives_interval", "keepalives_count",
                                       "client_encoding", "application_name"};
  std::vector<const char*> values = {url.c_str(), connect_timeout.c_str(), network_timeout.c_str(), "1",
                                     keepalive.c_str(), keepalive.c_str(), "3", "UTF8", "vlx880gw"};
  for (const auto& [keyword, value] : {std::pair{"host", &host.host}, std::pair{"hostaddr", &host.hostaddr},
                                       std::pair{"port", &host.port}}) {
    if (value->empty()) continue;
    keywords.push_back(keyword);
    values.push_back(value->c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  return Connection(PQconnectdbParams(keywords.data(), values.data(), 1));
}

}  // namespace

std::string FactoryReasonText(std::string_view message, const ResourceModule& texts) {
  std::string text;
  text.reserve(message.size());
  bool space = false;
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == ' ') {
      space = !text.empty();
      continue;
    }
    if (space) text += ' ';
    space = false;
    text += c;
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? TableText(texts, kStrFactoryNoReason) : text;
}

FactoryDatabase::FactoryDatabase(PGconn* connection, std::string server, const ResourceModule& texts, FactoryUse use,
                                 const FactoryLimits& limits)
    : connection_(connection), server_(std::move(server)), texts_(texts), use_(use), limits_(limits) {}

FactoryDatabase::~FactoryDatabase() { PQfinish(connection_); }

std::unique_ptr<FactoryDatabase> FactoryDatabase::Connect(std::string_view url, const ResourceModule& texts,
                                                          std::string& problem, FactoryUse use,
                                                          const FactoryLimits& limits) {
  problem = FactoryUrlProblem(url, texts);
  if (!problem.empty()) return nullptr;
  const std::string server = FactoryServerName(url);
  // A sender's problem ends by saying where its records are; a listing's has nothing to add.
  auto said = [&](std::string sentence) {
    if (use == FactoryUse::kSend) sentence += " " + TableText(texts, kStrFactoryRecordsWait);
    return sentence;
  };

  // One limit for every server the URL names: each gets an equal share of what is left, so
  // that a server that fails at once leaves its share to the next ones.
  using Steady = std::chrono::steady_clock;
  const Steady::time_point deadline = Steady::now() + std::chrono::seconds(std::max(limits.connect_seconds, 1));
  const std::vector<FactoryHost> hosts = FactoryHosts(url);
  const std::string dbname(url);
  Connection connection;
  std::string reasons;
  bool needs_password = false;
  bool password_refused = false;
  bool out_of_time = false;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::int64_t left =
        (std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count() + 500) / 1000;
    if (i > 0 && left < kLeastServerWait) {
      out_of_time = true;
      break;
    }
    const std::int64_t share = std::max<std::int64_t>(kLeastServerWait, left / static_cast<std::int64_t>(hosts.size() - i));
    connection = ConnectOnce(dbname, hosts[i], share);
    if (!connection) {
      problem = said(TableText(texts, kStrFactoryOutOfMemory, {server}));
      return nullptr;
    }
    if (PQstatus(connection.get()) == CONNECTION_OK) break;
    const std::string reason = FactoryReasonText(PQerrorMessage(connection.get()), texts);
    if (reasons.find(reason) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + reason;
    needs_password = needs_password || PQconnectionNeedsPassword(connection.get());
    password_refused = password_refused || PQconnectionUsedPassword(connection.get());
    connection.reset();
  }
  if (!connection) {
    if (needs_password) {
      problem = said(TableText(texts, kStrFactoryNoPassword, {server}));
    } else if (password_refused) {
      problem = said(TableText(texts, kStrFactoryPasswordRefused, {server, reasons}));
    } else if (out_of_time || Steady::now() >= deadline) {
      problem = said(TableText(texts, kStrFactoryNoAnswer, {server, std::to_string(limits.connect_seconds), reasons}));
    } else {
      problem = said(TableText(texts, kStrFactoryNotReached, {server, reasons}));
    }
    return nullptr;
  }
  PQsetNoticeProcessor(connection.get(), IgnoreNotice, nullptr);
  std::unique_ptr<FactoryDatabase> database(new FactoryDatabase(connection.release(), server, texts, use, limits));
  const Result bounded = Exec(database->connection_, "SET statement_timeout = " + Number(limits.statement_ms) +
                                                         "; SET lock_timeout = " + Number(limits.lock_ms));
  if (!Succeeded(bounded.get(), PGRES_COMMAND_OK)) {
    problem = database->Failure(use == FactoryUse::kSend ? kStrFactoryNotSent : kStrFactoryNotRead, bounded.get());
    return nullptr;
  }
  problem = database->CheckTable();
  if (!problem.empty()) return nullptr;
  return database;
}

std::string FactoryDatabase::Failure(std::uint32_t id, const PGresult* result) const {
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string reason = Reason(connection_, result, texts_);
  std::string sentence;
  if (state != nullptr && state == kLockNotAvailable) {
    sentence = TableText(texts_, kStrFactoryTableBusy, {server_, SecondsText(limits_.lock_ms)});
  } else if (state != nullptr && state == kQueryCanceled) {
    sentence = TableText(texts_, kStrFactoryNoAnswer, {server_, SecondsText(limits_.statement_ms), reason});
  } else {
    sentence = TableText(texts_, id, {server_, reason});
  }
  if (use_ == FactoryUse::kSend) sentence += " " + TableText(texts_, kStrFactoryRecordsWait);
  return sentence;
}

std::string FactoryDatabase::CheckTable(bool may_migrate) {
  const std::uint32_t failed = use_ == FactoryUse::kSend ? kStrFactoryNotSent : kStrFactoryNotRead;
  auto said = [&](std::string sentence) {
    if (use_ == FactoryUse::kSend) sentence += " " + TableText(texts_, kStrFactoryRecordsWait);
    return sentence;
  };
  Result inspected(PQexec(connection_, kInspect));
  if (!Succeeded(inspected.get(), PGRES_TUPLES_OK) || PQntuples(inspected.get()) != 1) return Failure(failed, inspected.get());
  auto flag = [&](int column) { return TextAt(inspected.get(), 0, column) == "t"; };
  const bool exists = flag(0);
  const bool owner = flag(2);
  const bool may_create = flag(3);
  const bool may_select = flag(4);
  const bool may_insert = flag(5);
  const std::string role = TextAt(inspected.get(), 0, 6);
  const std::string quoted_role = TextAt(inspected.get(), 0, 7);
  const int version = exists ? FactoryVersionOfComment(PQgetisnull(inspected.get(), 0, 1) ? "" : TextAt(inspected.get(), 0, 1)) : 0;

  if (!exists) {
    if (use_ == FactoryUse::kList) return TableText(texts_, kStrFactoryNoTableToList, {server_});
    if (!may_create) return said(TableText(texts_, kStrFactoryNoTable, {server_, role}));
  }
  if (version > kFactorySchemaVersion) {
    return TableText(texts_, kStrFactoryNewerSchema, {server_, std::to_string(version), std::to_string(kFactorySchemaVersion)});
  }
  std::string sequence;
  if (exists) {
    // A table by the history's name that is not one is named as such, before anything is
    // done to it.
    Result columns(PQexec(connection_, kColumns));
    if (!Succeeded(columns.get(), PGRES_TUPLES_OK)) return Failure(failed, columns.get());
    std::vector<FactoryColumn> present;
    for (int row = 0; row < PQntuples(columns.get()); ++row) {
      present.push_back({TextAt(columns.get(), row, 0), TextAt(columns.get(), row, 1)});
      if (!PQgetisnull(columns.get(), row, 2)) sequence = TextAt(columns.get(), row, 2);
    }
    const FactoryShapeFaults faults = FactoryShapeOf(present);
    if (!faults.missing.empty() || !faults.mistyped.empty()) {
      std::string what;
      if (!faults.missing.empty()) {
        std::string names;
        for (const std::string& name : faults.missing) names += (names.empty() ? "" : ", ") + name;
        what = TableText(texts_, kStrFactoryColumnsMissing, {names});
      }
      for (const FactoryShapeFaults::Mistyped& column : faults.mistyped) {
        what += (what.empty() ? "" : "; ") +
                TableText(texts_, kStrFactoryColumnType, {column.found.name, column.found.type, column.needed});
      }
      return said(TableText(texts_, kStrFactoryOtherShape, {server_, what}));
    }
  }
  // Only a program that writes, and only the role that may: every other one uses the table
  // as it finds it.
  if (may_migrate && use_ == FactoryUse::kSend && version < kFactorySchemaVersion && (!exists || owner)) {
    if (std::string migrated = Migrate(version); !migrated.empty()) return migrated;
    // The table and the role's rights on it, as they are now.
    return CheckTable(false);
  }
  if (use_ == FactoryUse::kList) {
    if (!may_select) return TableText(texts_, kStrFactoryMayNotRead, {server_, role, quoted_role});
    return {};
  }
  if (!may_insert) return said(TableText(texts_, kStrFactoryMayNotSend, {server_, role, quoted_role}));
  if (!sequence.empty()) {
    const std::optional<std::string> name = sequence;
    Result usable = ExecWithParameters(connection_, "SELECT has_sequence_privilege($1, 'USAGE, UPDATE')",
                                       std::span(&name, 1));
    if (!Succeeded(usable.get(), PGRES_TUPLES_OK) || PQntuples(usable.get()) != 1) return Failure(failed, usable.get());
    if (TextAt(usable.get(), 0, 0) != "t") {
      return said(TableText(texts_, kStrFactoryNoSequence,
                            {server_, role, std::to_string(kFactorySchemaVersion), sequence, quoted_role}));
    }
  }
  return {};
}

std::string FactoryDatabase::Migrate(int from_version) {
  for (const SchemaStep& step : StepsAfter(FactorySchemaSteps(), from_version)) {
    auto failed = [&](const PGresult* result) {
      const std::string reason = Reason(connection_, result, texts_);
      PQclear(PQexec(connection_, "ROLLBACK"));
      return TableText(texts_, kStrFactoryNotMigrated,
                       {server_, std::to_string(from_version), std::to_string(kFactorySchemaVersion), reason}) +
             " " + TableText(texts_, kStrFactoryRecordsWait);
    };
    const Result begun(PQexec(connection_, "BEGIN"));
    if (!Succeeded(begun.get(), PGRES_COMMAND_OK)) return failed(begun.get());
    const Result locked(PQexec(connection_, kMigrationLock));
    if (!Succeeded(locked.get(), PGRES_TUPLES_OK)) return failed(locked.get());
    // Another program may have taken the step while this one waited for the lock.
    const Result current(PQexec(connection_,
                                "SELECT to_regclass('vlx880gw_history') IS NOT NULL, "
                                "obj_description(to_regclass('vlx880gw_history'), 'pg_class')"));
    if (!Succeeded(current.get(), PGRES_TUPLES_OK) || PQntuples(current.get()) != 1) return failed(current.get());
    const int now_at = TextAt(current.get(), 0, 0) != "t" ? 0
                       : PQgetisnull(current.get(), 0, 1) ? 1
                                                          : FactoryVersionOfComment(TextAt(current.get(), 0, 1));
    if (now_at >= step.version) {
      PQclear(PQexec(connection_, "COMMIT"));
      from_version = std::max(from_version, now_at);
      continue;
    }
    const Result stepped = Exec(connection_, std::string(step.sql));
    if (!Succeeded(stepped.get(), PGRES_COMMAND_OK)) return failed(stepped.get());
    const Result marked = Exec(connection_, "COMMENT ON TABLE vlx880gw_history IS '" +
                                                FactoryVersionComment(step.version) + "'");
    if (!Succeeded(marked.get(), PGRES_COMMAND_OK)) return failed(marked.get());
    const Result committed(PQexec(connection_, "COMMIT"));
    if (!Succeeded(committed.get(), PGRES_COMMAND_OK)) return failed(committed.get());
  }
  return {};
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
    problem = Failure(kStrFactoryNotSent, result);
    PQclear(PQexec(connection_, "ROLLBACK"));
    return false;
  };
  const Result begun(PQexec(connection_, "BEGIN"));
  if (!Succeeded(begun.get(), PGRES_COMMAND_OK)) return failed(begun.get());
  for (const HistoryRecord& r : records) {
    const Result inserted = ExecWithParameters(connection_, InsertSql().c_str(), Parameters(r));
    if (!Succeeded(inserted.get(), PGRES_COMMAND_OK)) return failed(inserted.get());
  }
  const Result committed(PQexec(connection_, "COMMIT"));
  if (!Succeeded(committed.get(), PGRES_COMMAND_OK)) return failed(committed.get());
  return true;
}

bool FactoryDatabase::Read(const FactoryHistoryFilter& filter, const std::function<bool(const HistoryRecord&)>& each,
                           std::string& problem) {
  auto failed = [&](const PGresult* result) {
    problem = Failure(kStrFactoryNotRead, result);
    PQclear(PQexec(connection_, "ROLLBACK"));
    return false;
  };
  std::array<std::optional<std::string>, 2> values;
  if (filter.serial_number) values[0] = Number(*filter.serial_number);
  if (!filter.since.empty()) values[1] = filter.since;
  const Result begun(PQexec(connection_, "BEGIN READ ONLY"));
  if (!Succeeded(begun.get(), PGRES_COMMAND_OK)) return failed(begun.get());
  const Result declared = ExecWithParameters(connection_, DeclareSql().c_str(), values);
  if (!Succeeded(declared.get(), PGRES_COMMAND_OK)) return failed(declared.get());
  for (;;) {
    const Result batch(PQexec(connection_, kFetch));
    if (!Succeeded(batch.get(), PGRES_TUPLES_OK)) return failed(batch.get());
    const int rows = PQntuples(batch.get());
    bool more = rows > 0;
    for (int row = 0; row < rows && more; ++row) more = each(RecordAt(batch.get(), row));
    if (!more) break;
  }
  const Result committed(PQexec(connection_, "COMMIT"));
  if (!Succeeded(committed.get(), PGRES_COMMAND_OK)) return failed(committed.get());
  return true;
}

std::vector<HistoryRecord> FactoryDatabase::Read(const FactoryHistoryFilter& filter, std::string& problem) {
  std::vector<HistoryRecord> records;
  if (!Read(filter, [&](const HistoryRecord& r) { records.push_back(r); return true; }, problem)) return {};
  return records;
}

std::vector<HistoryRecord> ReadFactoryHistory(std::string_view url, const FactoryHistoryFilter& filter,
                                              const ResourceModule& texts, std::string& problem,
                                              const FactoryLimits& limits) {
  const std::unique_ptr<FactoryDatabase> database =
      FactoryDatabase::Connect(url, texts, problem, FactoryUse::kList, limits);
  if (!database) return {};
  return database->Read(filter, problem);
}

}  // namespace vlx
