#include "history/history_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "history/utf8_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// The schema this program writes. A file of a later one is left alone, never downgraded.
constexpr int kSchemaVersion = 1;
// How long a writer waits for the others (a batch of sixteen units ends nearly at once).
constexpr int kBusyTimeoutMs = 10000;
// A new file's first opening (the switch to the write-ahead log, the schema) can be refused as
// busy at once, without the busy timeout's wait, while another program does the same; it is
// tried again this often within the busy timeout.
constexpr int kOpenRetryMs = 20;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " uid TEXT NOT NULL UNIQUE,"
    " time_utc TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " user TEXT NOT NULL,"
    " program TEXT NOT NULL,"
    " program_version TEXT NOT NULL,"
    " station INTEGER NOT NULL,"
    " device TEXT NOT NULL,"
    " usb_serial TEXT NOT NULL,"
    " serial_number INTEGER,"
    " region TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " image_sha256 TEXT,"
    " first_block INTEGER NOT NULL,"
    " end_block INTEGER NOT NULL,"
    " outcome TEXT NOT NULL,"
    " code INTEGER,"
    " warnings TEXT NOT NULL,"
    " blocks_sent INTEGER NOT NULL,"
    " blocks_verified INTEGER NOT NULL,"
    " steps INTEGER NOT NULL,"
    " step_total INTEGER NOT NULL,"
    " duration_ms INTEGER NOT NULL,"
    " sent_at TEXT);"
    "CREATE INDEX IF NOT EXISTS records_by_serial ON records(serial_number);"
    "CREATE INDEX IF NOT EXISTS records_by_time ON records(time_utc);"
    "CREATE INDEX IF NOT EXISTS records_unsent ON records(id) WHERE sent_at IS NULL;";

constexpr const char* kColumns =
    "SELECT id, uid, time_utc, host, user, program, program_version, station, device, usb_serial,"
    " serial_number, region, title, version, image_sha256, first_block, end_block, outcome, code,"
    " warnings, blocks_sent, blocks_verified, steps, step_total, duration_ms FROM records ";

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

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::int32_t ColumnInt32(sqlite3_stmt* stmt, int column) { return static_cast<std::int32_t>(sqlite3_column_int64(stmt, column)); }

bool IsNull(sqlite3_stmt* stmt, int column) { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

HistoryRecord ReadRow(sqlite3_stmt* stmt) {
  HistoryRecord r;
  int c = 0;
  r.id = sqlite3_column_int64(stmt, c++);
  r.uid = ColumnText(stmt, c++);
  r.time_utc = ColumnText(stmt, c++);
  r.host = ColumnText(stmt, c++);
  r.user = ColumnText(stmt, c++);
  r.program = ColumnText(stmt, c++);
  r.program_version = ColumnText(stmt, c++);
  r.station = sqlite3_column_int64(stmt, c++) != 0;
  r.device = ColumnText(stmt, c++);
  r.usb_serial = ColumnText(stmt, c++);
  if (!IsNull(stmt, c)) r.serial_number = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, c));
  ++c;
  r.region = ColumnText(stmt, c++);
  r.title = ColumnText(stmt, c++);
  r.version = ColumnText(stmt, c++);
  if (!IsNull(stmt, c)) r.image_sha256 = ColumnText(stmt, c);
  ++c;
  r.first_block = ColumnInt32(stmt, c++);
  r.end_block = ColumnInt32(stmt, c++);
  r.outcome = ColumnText(stmt, c++);
  if (!IsNull(stmt, c)) r.code = ColumnInt32(stmt, c);
  ++c;
  r.warnings = ColumnText(stmt, c++);
  r.blocks_sent = ColumnInt32(stmt, c++);
  r.blocks_verified = ColumnInt32(stmt, c++);
  r.steps = ColumnInt32(stmt, c++);
  r.step_total = ColumnInt32(stmt, c++);
  r.duration_ms = sqlite3_column_int64(stmt, c++);
  return r;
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
}

std::string HistoryStore::Problem(std::uint32_t id, std::string_view detail) const {
  std::string text = path_ + ": " + Utf8(texts_.FindString(id).value_or(u""));
  if (!detail.empty()) text += " (" + std::string(detail) + ")";
  return text;
}

std::string HistoryStore::DatabaseError() const {
  return db_ != nullptr ? std::string(sqlite3_errmsg(db_)) : std::string("out of memory");
}

bool HistoryStore::OpenAndPrepare(OpenMode mode, std::string& problem, int& sqlite_code) {
  sqlite_code = SQLITE_OK;
  const std::uint32_t failure = mode == OpenMode::kCreate ? kStrHistoryNotWritten : kStrHistoryNotRead;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (mode == OpenMode::kCreate ? SQLITE_OPEN_CREATE : 0);
  sqlite_code = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (sqlite_code != SQLITE_OK) {
    problem = Problem(failure, DatabaseError());
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Reading the version is the first look into the file: a file that is no database says so here.
  int version = 0;
  {
    Statement read(db_, "PRAGMA user_version");
    sqlite_code = read.ok() ? sqlite3_step(read.get()) : read.code();
    if (sqlite_code == SQLITE_ROW) {
      version = sqlite3_column_int(read.get(), 0);
      sqlite_code = SQLITE_OK;
    }
  }
  if (sqlite_code == SQLITE_OK && version > kSchemaVersion) {
    problem = Problem(kStrHistoryNewer, "schema " + std::to_string(version));
    Close();
    return false;
  }
  if (sqlite_code == SQLITE_OK) {
    char* message = nullptr;
    sqlite_code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
    sqlite3_free(message);
  }
  if (sqlite_code == SQLITE_OK && version < kSchemaVersion) {
    // Made inside one write transaction, so that two programs starting on a new file at once
    // do not both make it half.
    const std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                            "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    sqlite_code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (sqlite_code != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (sqlite_code != SQLITE_OK) {
    problem = Problem(failure, DatabaseError());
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
  if (db_ != nullptr) return true;
  std::error_code error;
  const std::filesystem::path file = std::filesystem::u8path(path_);
  if (mode == OpenMode::kExistingOnly && !std::filesystem::exists(file, error)) return false;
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Ready(OpenMode::kCreate, result.problem, remark)) break;
    // The uid comes from SQLite's own source of randomness (the system's, on every platform).
    Statement insert(db_,
                     "INSERT INTO records (uid, time_utc, host, user, program, program_version, station, device,"
                     " usb_serial, serial_number, region, title, version, image_sha256, first_block, end_block,"
                     " outcome, code, warnings, blocks_sent, blocks_verified, steps, step_total, duration_ms)"
                     " VALUES (lower(hex(randomblob(16))), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                     " ?, ?, ?, ?, ?)");
    int code = insert.code();
    if (insert.ok()) {
      int i = 1;
      insert.Text(i++, r.time_utc);
      insert.Text(i++, r.host);
      insert.Text(i++, r.user);
      insert.Text(i++, r.program);
      insert.Text(i++, r.program_version);
      insert.Int(i++, r.station ? 1 : 0);
      insert.Text(i++, r.device);
      insert.Text(i++, r.usb_serial);
      if (r.serial_number) insert.Int(i++, *r.serial_number); else insert.Null(i++);
      insert.Text(i++, r.region);
      insert.Text(i++, r.title);
      insert.Text(i++, r.version);
      if (r.image_sha256) insert.Text(i++, *r.image_sha256); else insert.Null(i++);
      insert.Int(i++, r.first_block);
      insert.Int(i++, r.end_block);
      insert.Text(i++, r.outcome);
      if (r.code) insert.Int(i++, *r.code); else insert.Null(i++);
      insert.Text(i++, r.warnings);
      insert.Int(i++, r.blocks_sent);
      insert.Int(i++, r.blocks_verified);
      insert.Int(i++, r.steps);
      insert.Int(i++, r.step_total);
      insert.Int(i++, r.duration_ms);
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

std::vector<HistoryRecord> HistoryStore::Select(OpenMode mode, std::string_view tail,
                                                const std::function<void(sqlite3_stmt*)>& bind, std::string& problem) {
  std::vector<HistoryRecord> records;
  std::string remark;
  if (!Ready(mode, problem, remark)) {
    if (problem.empty()) problem = remark;
    return records;
  }
  Statement select(db_, std::string(kColumns) + std::string(tail));
  int code = select.code();
  if (select.ok()) {
    bind(select.get());
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) records.push_back(ReadRow(select.get()));
  }
  if (code != SQLITE_DONE) {
    problem = Problem(kStrHistoryNotRead, DatabaseError());
    records.clear();
    select.Finish();
    Close();
    // Damage that only the records' pages show: moved aside as when the file would not open.
    if (IsDamage(code)) {
      const std::string moved = MoveAside();
      if (!moved.empty()) problem = Problem(kStrHistoryDamaged, moved);
    }
  } else {
    problem = remark;
  }
  return records;
}

std::vector<HistoryRecord> HistoryStore::List(const HistoryQuery& query, std::string& problem) {
  std::lock_guard lock(mutex_);
  problem.clear();
  std::string where = "WHERE 1";
  if (query.id) where += " AND id = ?";
  if (query.serial_number) where += " AND serial_number = ?";
  if (query.since_utc) where += " AND time_utc >= ?";
  return Select(OpenMode::kExistingOnly, where + " ORDER BY id",
                [&query](sqlite3_stmt* stmt) {
                  int i = 1;
                  if (query.id) sqlite3_bind_int64(stmt, i++, *query.id);
                  if (query.serial_number) sqlite3_bind_int64(stmt, i++, *query.serial_number);
                  if (query.since_utc) {
                    sqlite3_bind_text(stmt, i++, query.since_utc->data(), static_cast<int>(query.since_utc->size()),
                                      SQLITE_TRANSIENT);
                  }
                },
                problem);
}

std::vector<HistoryRecord> HistoryStore::Unsent(std::size_t limit, std::string& problem) {
  std::lock_guard lock(mutex_);
  problem.clear();
  return Select(OpenMode::kExistingOnly, "WHERE sent_at IS NULL ORDER BY id LIMIT ?",
                [limit](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(limit)); },
                problem);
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
  result.oldest_utc = ColumnText(count.get(), 1);
  return result;
}

}  // namespace vlx
