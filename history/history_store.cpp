#include "history/history_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "history/history_schema.h"
#include "history/record_fields.h"
#include "history/table_text.h"
#include "history/utf8_text.h"
#include "link/hex_format.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// How long a writer waits for the others (a batch of sixteen units ends nearly at once).
constexpr int kBusyTimeoutMs = 10000;
// A new file's first opening (the switch to the write-ahead log, the schema) can be refused as
// busy at once, without the busy timeout's wait, while another program does the same; it is
// tried again this often within the busy timeout.
constexpr int kOpenRetryMs = 20;

// The column of `field` as SQL: quoted, so that no field's name can be taken for a keyword.
std::string Quoted(const RecordField& field) { return "\"" + std::string(ColumnName(field, RecordStore::kLocal)) + "\""; }

// Every field but the store's own id; the uid is made here, from SQLite's own source of
// randomness (the system's, on every platform).
std::string InsertSql() {
  std::string columns;
  std::string values;
  for (const RecordField& field : RecordFields()) {
    if (field.source == FieldSource::kLocalId) continue;
    if (!columns.empty()) {
      columns += ", ";
      values += ", ";
    }
    columns += Quoted(field);
    values += field.source == FieldSource::kLocalUid ? "lower(hex(randomblob(16)))" : "?";
  }
  return "INSERT INTO records (" + columns + ") VALUES (" + values + ")";
}

// Every field, NULL for a column the file does not have (yet).
std::string SelectSql(const std::vector<bool>& present) {
  std::string sql = "SELECT ";
  const std::span<const RecordField> fields = RecordFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += present[i] ? Quoted(fields[i]) : std::string("NULL");
  }
  // The store's own sent mark, after the record's columns: every version of the file has it.
  return sql + ", sent_at IS NULL FROM records ";
}

// "file:" URI of a path, for the read-only open: every byte that could end the path or start
// a parameter is escaped, and an absolute path gets an empty authority.
std::string FileUri(std::string_view path) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        std::string_view("-._~/").find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += FormatHex(byte, 2, HexCase::kUpper);
    }
  }
  return uri;
}

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that is finalised however its scope ends.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    code_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return code_ == SQLITE_OK; }
  int code() const { return code_; }
  sqlite3_stmt* get() const { return stmt_; }

  void Text(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Int(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void Null(int index) { sqlite3_bind_null(stmt_, index); }
  // Lets go of the file before the connection closes: a statement still alive keeps the
  // connection, and its open file, after sqlite3_close_v2, and Windows renames no open file.
  void Finish() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

FieldValue ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return FieldValue::Null();
    case SQLITE_INTEGER: return FieldValue::Integer(sqlite3_column_int64(stmt, column));
    default: {
      // Text, and whatever else a hand-edited file may hold (a real, a blob), as its text: a
      // numeric field refuses it and shows it as stored.
      const unsigned char* text = sqlite3_column_text(stmt, column);
      if (text == nullptr) return FieldValue::Text({});
      return FieldValue::Text(
          std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    }
  }
}

void BindValue(sqlite3_stmt* stmt, int index, const FieldValue& value) {
  switch (value.type) {
    case FieldValue::Type::kNull: sqlite3_bind_null(stmt, index); break;
    case FieldValue::Type::kInteger: sqlite3_bind_int64(stmt, index, value.integer); break;
    case FieldValue::Type::kText:
      sqlite3_bind_text(stmt, index, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
      break;
  }
}

HistoryRecord ReadRow(sqlite3_stmt* stmt) {
  return RecordFromValues([stmt](std::size_t index) { return ColumnValue(stmt, static_cast<int>(index)); });
}

std::int64_t SystemUnixMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "20261217T195801Z": a file name part that sorts by time and holds no colon (Windows).
std::string CompactTime(std::int64_t unix_ms) {
  std::string text = HistoryTimeText(unix_ms);  // 2026-12-17T19:58:01.123Z
  std::string out;
  for (char c : text.substr(0, 19)) {
    if (c != '-' && c != ':') out += c;
  }
  return out + "Z";
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> HistorySinceText(std::string_view text) {
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(std::stoi(std::string(y))),
                                        std::chrono::month(static_cast<unsigned>(std::stoi(std::string(m)))),
                                        std::chrono::day(static_cast<unsigned>(std::stoi(std::string(d))))};
  if (!day.ok()) return std::nullopt;
  std::string hh = "00", mm = "00", ss = "00", frac = "000";
  if (text.size() > 10) {
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
    const std::string_view time = text.substr(11);
    if (time.size() < 5 || time[2] != ':') return std::nullopt;
    hh = time.substr(0, 2);
    mm = time.substr(3, 2);
    if (time.size() > 5) {
      if (time.size() < 8 || time[5] != ':') return std::nullopt;
      ss = time.substr(6, 2);
      if (time.size() > 8) {
        if (time[8] != '.' || !AllDigits(time.substr(9))) return std::nullopt;
        frac = std::string(time.substr(9)) + "000";
        frac.resize(3);
      }
    }
    if (!AllDigits(hh) || !AllDigits(mm) || !AllDigits(ss) || std::stoi(hh) > 23 || std::stoi(mm) > 59 ||
        std::stoi(ss) > 59) {
      return std::nullopt;
    }
  }
  return std::string(text.substr(0, 10)) + "T" + hh + ":" + mm + ":" + ss + "." + frac + "Z";
}

HistoryStore::HistoryStore(std::string path, const ResourceModule& texts, UnixMsSource now_ms)
    : path_(std::move(path)), texts_(texts), now_ms_(now_ms ? std::move(now_ms) : UnixMsSource(SystemUnixMs)) {}

HistoryStore::~HistoryStore() { Close(); }

void HistoryStore::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  empty_file_ = false;
  columns_.clear();
}

std::string HistoryStore::Problem(std::uint32_t id, std::string_view detail) const {
  std::string text = path_ + ": " + Utf8(texts_.FindString(id).value_or(u""));
  if (!detail.empty()) text += " (" + std::string(detail) + ")";
  return text;
}

std::string HistoryStore::NewerSchemaProblem(int version) const {
  return path_ + ": " +
         TableText(texts_, kStrHistoryNewerSchema, {std::to_string(version), std::to_string(LocalSchemaVersion())});
}

std::string HistoryStore::DatabaseError() const {
  return db_ != nullptr ? std::string(sqlite3_errmsg(db_)) : std::string("out of memory");
}

namespace {

// The one integer `sql` answers; its SQLite result code.
int ReadInteger(sqlite3* db, const char* sql, int& value) {
  Statement read(db, sql);
  int code = read.ok() ? sqlite3_step(read.get()) : read.code();
  if (code == SQLITE_ROW) {
    value = sqlite3_column_int(read.get(), 0);
    code = SQLITE_OK;
  }
  return code;
}

// The file's schema version: the first look into it, where a file that is no database says so.
int ReadVersion(sqlite3* db, int& version) { return ReadInteger(db, "PRAGMA user_version", version); }

// How many tables, indexes and views the file holds: none in a new (or empty) file.
int CountSchemaObjects(sqlite3* db, int& count) { return ReadInteger(db, "SELECT count(*) FROM sqlite_master", count); }

}  // namespace

bool HistoryStore::ReadColumns() {
  const std::span<const RecordField> fields = RecordFields();
  columns_.assign(fields.size(), false);
  Statement info(db_, "PRAGMA table_info(records)");
  if (!info.ok()) return false;
  bool any = false;
  while (sqlite3_step(info.get()) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(info.get(), 1);
    if (name == nullptr) continue;
    const std::string_view column(reinterpret_cast<const char*>(name));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (ColumnName(fields[i], RecordStore::kLocal) == column) columns_[i] = true;
    }
    any = true;
  }
  return any;
}

bool HistoryStore::Migrate(std::string& problem, int& sqlite_code) {
  // Inside one write transaction, with the version read again there: of two programs starting
  // on the same file at once, the second finds the first's work done.
  sqlite_code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  int version = 0;
  int objects = 0;
  if (sqlite_code == SQLITE_OK) sqlite_code = ReadVersion(db_, version);
  if (sqlite_code == SQLITE_OK) sqlite_code = CountSchemaObjects(db_, objects);
  if (sqlite_code == SQLITE_OK && version > LocalSchemaVersion()) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    problem = NewerSchemaProblem(version);
    return false;
  }
  // Another program's database: never ours to add tables to.
  if (sqlite_code == SQLITE_OK && version == 0 && objects > 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    problem = Problem(kStrHistoryNotAHistory);
    return false;
  }
  for (const SchemaStep& step : StepsAfter(LocalSchemaSteps(), version)) {
    if (sqlite_code != SQLITE_OK) break;
    sqlite_code = sqlite3_exec(db_, std::string(step.sql).c_str(), nullptr, nullptr, nullptr);
  }
  if (sqlite_code == SQLITE_OK && version < LocalSchemaVersion()) {
    const std::string set = "PRAGMA user_version=" + std::to_string(LocalSchemaVersion());
    sqlite_code = sqlite3_exec(db_, set.c_str(), nullptr, nullptr, nullptr);
  }
  if (sqlite_code == SQLITE_OK) sqlite_code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (sqlite_code != SQLITE_OK) {
    problem = Problem(kStrHistoryNotWritten, DatabaseError());
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool HistoryStore::OpenAndPrepare(OpenMode mode, std::string& problem, int& sqlite_code) {
  sqlite_code = SQLITE_OK;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (mode == OpenMode::kCreate ? SQLITE_OPEN_CREATE : 0);
  const std::uint32_t failure = mode == OpenMode::kCreate ? kStrHistoryNotWritten : kStrHistoryNotRead;
  sqlite_code = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (sqlite_code != SQLITE_OK) {
    problem = Problem(failure, DatabaseError());
    Close();
    return false;
  }
  db_mode_ = mode;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  int version = 0;
  sqlite_code = ReadVersion(db_, version);
  if (sqlite_code == SQLITE_OK && version > LocalSchemaVersion()) {
    problem = NewerSchemaProblem(version);
    Close();
    return false;
  }
  if (sqlite_code == SQLITE_OK && version < LocalSchemaVersion() && !Migrate(problem, sqlite_code)) {
    Close();
    return false;
  }
  // Only once the file is known to be a history: another program's file keeps its journal.
  if (sqlite_code == SQLITE_OK) {
    char* message = nullptr;
    sqlite_code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
    sqlite3_free(message);
  }
  if (sqlite_code == SQLITE_OK && !ReadColumns()) {
    problem = Problem(kStrHistoryNotAHistory);
    Close();
    return false;
  }
  if (sqlite_code != SQLITE_OK) {
    problem = Problem(failure, DatabaseError());
    Close();
    return false;
  }
  return true;
}

bool HistoryStore::OpenReadOnly(std::string& problem, std::string& remark) {
  db_mode_ = OpenMode::kRead;
  int version = 0;
  int code = SQLITE_OK;
  for (const bool immutable : {false, true}) {
    const std::string uri = FileUri(path_) + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
    code = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      code = ReadVersion(db_, version);
    }
    // A write-ahead log's index that cannot be opened or made (in a folder this user may not
    // write): the file is read as it stands, without the log; records still in a log are
    // then not seen, which the listing says.
    const int primary = code & 0xFF;
    if (immutable || (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY)) break;
    Close();
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::u8path(path_ + "-wal"), error)) remark = Problem(kStrHistoryLogNotRead);
  }
  if (code != SQLITE_OK) {
    problem = (code & 0xFF) == SQLITE_NOTADB ? Problem(kStrHistoryNotAHistory) : Problem(kStrHistoryNotRead, DatabaseError());
    Close();
    return false;
  }
  if (version > LocalSchemaVersion()) {
    problem = NewerSchemaProblem(version);
    Close();
    return false;
  }
  int objects = 0;
  code = CountSchemaObjects(db_, objects);
  if (code != SQLITE_OK) {
    problem = (code & 0xFF) == SQLITE_NOTADB ? Problem(kStrHistoryNotAHistory) : Problem(kStrHistoryNotRead, DatabaseError());
    Close();
    return false;
  }
  // A database with nothing in it (a new file whose first writer has not made it yet) is an
  // empty history; one with another program's tables, or no records table, is none.
  if (version == 0 && objects == 0) {
    empty_file_ = true;
    return true;
  }
  if (version == 0 || !ReadColumns()) {
    problem = Problem(kStrHistoryNotAHistory);
    Close();
    return false;
  }
  return true;
}

std::string HistoryStore::MoveAside() {
  std::error_code error;
  const std::string base = path_ + ".damaged-" + CompactTime(now_ms_());
  std::string target = base;
  for (int n = 2; std::filesystem::exists(std::filesystem::u8path(target), error); ++n) {
    target = base + "-" + std::to_string(n);
  }
  std::filesystem::rename(std::filesystem::u8path(path_), std::filesystem::u8path(target), error);
  if (error) return {};
  // The log and its index belong to the damaged file; a new file must not take them up.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::u8path(path_ + suffix), ignored)) {
      std::filesystem::rename(std::filesystem::u8path(path_ + suffix), std::filesystem::u8path(target + suffix), ignored);
    }
  }
  return target;
}

bool HistoryStore::Ready(OpenMode mode, std::string& problem, std::string& remark) {
  if (db_ != nullptr && (mode == OpenMode::kRead || db_mode_ != OpenMode::kRead)) return true;
  Close();  // open for reading, now asked to write
  std::error_code error;
  const std::filesystem::path file = std::filesystem::u8path(path_);
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    // Before SQLite sees it: it would leave its journal beside a device, or wait on a pipe.
    problem = Problem(kStrHistoryNotAFile);
    return false;
  }
  if (mode != OpenMode::kCreate && !std::filesystem::exists(status)) return false;
  if (mode == OpenMode::kRead) return OpenReadOnly(problem, remark);
  if (mode == OpenMode::kCreate && file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
      problem = Problem(kStrHistoryNotWritten, error.message());
      return false;
    }
  }
  int code = SQLITE_OK;
  if (OpenWaiting(mode, problem, code)) return true;
  if (!IsDamage(code)) return false;
  const std::string moved = MoveAside();
  if (moved.empty()) return false;
  remark = Problem(kStrHistoryDamaged, moved);
  problem.clear();
  if (mode == OpenMode::kExistingOnly) return false;
  return OpenWaiting(mode, problem, code);
}

bool HistoryStore::OpenWaiting(OpenMode mode, std::string& problem, int& sqlite_code) {
  for (int waited = 0;; waited += kOpenRetryMs) {
    if (OpenAndPrepare(mode, problem, sqlite_code)) return true;
    if ((sqlite_code & 0xFF) != SQLITE_BUSY || waited >= kBusyTimeoutMs) return false;
    problem.clear();
    sqlite3_sleep(kOpenRetryMs);
  }
}

HistoryAppendResult HistoryStore::Append(const HistoryRecord& r) {
  std::lock_guard lock(mutex_);
  HistoryAppendResult result;
  std::string remark;
  static const std::string insert_sql = InsertSql();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Ready(OpenMode::kCreate, result.problem, remark)) break;
    Statement insert(db_, insert_sql);
    int code = insert.code();
    if (insert.ok()) {
      int i = 1;
      for (const RecordField& field : RecordFields()) {
        if (field.source == FieldSource::kRun) BindValue(insert.get(), i++, GetFieldValue(field, r));
      }
      code = sqlite3_step(insert.get());
    }
    if (code == SQLITE_DONE) {
      result.stored = true;
      result.id = sqlite3_last_insert_rowid(db_);
      result.problem = remark;
      return result;
    }
    result.problem = Problem(kStrHistoryNotWritten, DatabaseError());
    // Damage found only now (the file broke while it was open): moved aside once, tried again.
    insert.Finish();
    Close();
    if (!IsDamage(code) || attempt > 0) break;
    const std::string moved = MoveAside();
    if (moved.empty()) break;
    remark = Problem(kStrHistoryDamaged, moved);
  }
  if (!remark.empty()) result.problem = remark + "\n" + result.problem;
  return result;
}

bool HistoryStore::Select(OpenMode mode, std::string_view tail, const std::function<void(sqlite3_stmt*)>& bind,
                          const std::function<void(HistoryRecord&&, bool waiting)>& each, std::string& problem,
                          std::string& remark) {
  if (!Ready(mode, problem, remark)) {
    if (problem.empty() && mode != OpenMode::kRead && !remark.empty()) {
      problem = remark;
      remark.clear();
    }
    return problem.empty();
  }
  if (empty_file_) return true;
  Statement select(db_, SelectSql(columns_) + std::string(tail));
  int code = select.code();
  if (select.ok()) {
    bind(select.get());
    const int waiting = static_cast<int>(RecordFields().size());
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
      each(ReadRow(select.get()), sqlite3_column_int(select.get(), waiting) != 0);
    }
  }
  if (code == SQLITE_DONE) return true;
  problem = Problem(kStrHistoryNotRead, DatabaseError());
  select.Finish();
  Close();
  // Damage that only the records' pages show: moved aside as when the file would not open,
  // but only by a program that was going to write.
  if (mode != OpenMode::kRead && IsDamage(code)) {
    const std::string moved = MoveAside();
    if (!moved.empty()) problem = Problem(kStrHistoryDamaged, moved);
  }
  return false;
}

bool HistoryStore::Read(const HistoryQuery& query, const std::function<void(HistoryRecord&&)>& each,
                        std::string& problem, std::string& remark) {
  return ReadMarked(query, [&each](HistoryRecord&& r, bool) { each(std::move(r)); }, problem, remark);
}

bool HistoryStore::ReadMarked(const HistoryQuery& query,
                              const std::function<void(HistoryRecord&&, bool waiting)>& each, std::string& problem,
                              std::string& remark) {
  std::lock_guard lock(mutex_);
  problem.clear();
  remark.clear();
  std::string where = "WHERE 1";
  if (query.id) where += " AND id = ?";
  if (query.serial_number) where += " AND serial_number = ?";
  if (query.since_utc) where += " AND time_utc >= ?";
  return Select(OpenMode::kRead, where + " ORDER BY id",
                [&query](sqlite3_stmt* stmt) {
                  int i = 1;
                  if (query.id) sqlite3_bind_int64(stmt, i++, *query.id);
                  if (query.serial_number) sqlite3_bind_int64(stmt, i++, *query.serial_number);
                  if (query.since_utc) {
                    sqlite3_bind_text(stmt, i++, query.since_utc->data(), static_cast<int>(query.since_utc->size()),
                                      SQLITE_TRANSIENT);
                  }
                },
                each, problem, remark);
}

std::vector<HistoryRecord> HistoryStore::List(const HistoryQuery& query, std::string& problem) {
  std::vector<HistoryRecord> records;
  std::string remark;
  if (!Read(query, [&records](HistoryRecord&& r) { records.push_back(std::move(r)); }, problem, remark)) {
    records.clear();
  } else {
    problem = remark;
  }
  return records;
}

std::vector<HistoryRecord> HistoryStore::Unsent(std::size_t limit, std::string& problem) {
  std::lock_guard lock(mutex_);
  problem.clear();
  std::vector<HistoryRecord> records;
  std::string remark;
  if (!Select(OpenMode::kExistingOnly, "WHERE sent_at IS NULL ORDER BY id LIMIT ?",
              [limit](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(limit)); },
              [&records](HistoryRecord&& r, bool) { records.push_back(std::move(r)); }, problem, remark)) {
    records.clear();
  } else {
    problem = remark;
  }
  return records;
}

bool HistoryStore::MarkSent(std::span<const std::int64_t> ids, std::string& problem) {
  std::lock_guard lock(mutex_);
  problem.clear();
  if (ids.empty()) return true;
  std::string remark;
  if (!Ready(OpenMode::kExistingOnly, problem, remark)) {
    if (problem.empty()) problem = remark.empty() ? Problem(kStrHistoryNotRead) : remark;
    return false;
  }
  const std::string sent_at = HistoryTimeText(now_ms_());
  int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) {
    Statement mark(db_, "UPDATE records SET sent_at = ? WHERE id = ? AND sent_at IS NULL");
    code = mark.code();
    for (std::size_t i = 0; code == SQLITE_OK && i < ids.size(); ++i) {
      sqlite3_reset(mark.get());
      mark.Text(1, sent_at);
      mark.Int(2, ids[i]);
      code = sqlite3_step(mark.get());
      if (code == SQLITE_DONE) code = SQLITE_OK;
    }
  }
  if (code == SQLITE_OK) code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    problem = Problem(kStrHistoryNotWritten, DatabaseError());
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Close();
    return false;
  }
  return true;
}

std::optional<UnsentCount> HistoryStore::CountUnsent() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  std::string problem;
  std::string remark;
  if (!Ready(OpenMode::kExistingOnly, problem, remark)) {
    if (problem.empty() && remark.empty()) return UnsentCount{};
    return std::nullopt;
  }
  // The oldest by id, which the unsent index serves without reading every waiting record.
  Statement count(db_,
                  "SELECT count(*), (SELECT time_utc FROM records WHERE sent_at IS NULL ORDER BY id LIMIT 1)"
                  " FROM records WHERE sent_at IS NULL");
  if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW) return std::nullopt;
  UnsentCount result;
  result.count = sqlite3_column_int64(count.get(), 0);
  if (FieldValue oldest = ColumnValue(count.get(), 1); oldest.type == FieldValue::Type::kText) {
    result.oldest_utc = std::move(oldest.text);
  }
  return result;
}

}  // namespace vlx
