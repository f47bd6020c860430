// The local update history: one SQLite database file that every program on the machine
// appends to, and the queue the factory sender reads from.
//
// Several processes (a batch in one terminal, the station window, a second terminal) append
// at once: the file is in write-ahead-log mode and every writer waits its turn (a busy
// timeout) instead of failing. Nothing here throws: what goes wrong is a sentence for the
// operator from the string table, naming the file and what to do.
//
// Writing (Append, Unsent, MarkSent) brings the file's schema up to this program's version by
// the ladder of history_schema.h, once, in a transaction. Where a writer finds a file that is no
// database or is damaged, it moves it aside ("history.sqlite3.damaged-20261217T195801Z") and
// starts a new one, with a remark in the result's `problem`.
//
// Reading (Read, List) never writes: the file is opened read-only (and, when its write-ahead log
// cannot be opened because the folder cannot be written, as immutable, with a remark that the
// latest records may be missing); an older schema is read as it stands. For readers and writers
// alike, a path that is no regular file (a folder, a device, a pipe) is refused before SQLite
// opens it, and a file that is no history (another program's database, a text file for a
// reader) or a history of a newer schema is refused with a sentence and left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_recorder.h"
#include "history/record_queue.h"
#include "resources/resource_module.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vlx {

// Which records a listing shows; every field that is set narrows it.
struct HistoryQuery {
  std::optional<std::int64_t> id;
  std::optional<std::uint32_t> serial_number;
  std::optional<std::string> since_utc;  // HistorySinceText's form: records at or after it
};

// "2026-12-17", "2026-12-17T19:58", "2026-12-17T19:58:01" (a space for the T, a trailing Z
// and fractions of a second allowed; always UTC) as the records' own time text
// ("2026-12-17T19:58:01.000Z"), so that the two compare as text. Nothing when `text` is no
// such date or no real day.
std::optional<std::string> HistorySinceText(std::string_view text);

// The records that wait for the factory server: how many, and the oldest one's time
// ("2026-12-17T19:58:01.123Z"; empty when none waits).
struct UnsentCount {
  std::int64_t count = 0;
  std::string oldest_utc;
  friend bool operator==(const UnsentCount&, const UnsentCount&) = default;
};

class HistoryStore final : public HistoryRecorder, public RecordQueue {
 public:
  using UnixMsSource = std::function<std::int64_t()>;

  // `path`: the database file (UTF-8); its folder is made when missing. `texts`: the module
  // whose strings the problems are written in; it must outlive the store. `now_ms` names a
  // damaged file moved aside (the system's clock when empty). Opens nothing yet.
  HistoryStore(std::string path, const ResourceModule& texts, UnixMsSource now_ms = {});
  ~HistoryStore() override;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  const std::string& path() const { return path_; }

  // Stores `record` with a new id and uid (128 random bits as 32 hex digits; the record's own
  // id and uid are ignored) and no sent mark.
  HistoryAppendResult Append(const HistoryRecord& record) override;

  // Hands `each` the records `query` selects, oldest first (newest last), one at a time as they
  // are read, so that a listing holds one record at a time. False, with `problem`, when the
  // store cannot be read (possibly after some records were handed over); a file that does not
  // exist yet is an empty history, and is not made. `remark` says what the listing should know
  // but that is no failure (the log could not be read).
  bool Read(const HistoryQuery& query, const std::function<void(HistoryRecord&&)>& each, std::string& problem,
            std::string& remark);

  // Read, with each record's sent mark: `waiting` is true for a record that has not reached the
  // factory database yet (it has no mark), which the listing shows where a factory database is
  // configured.
  bool ReadMarked(const HistoryQuery& query, const std::function<void(HistoryRecord&&, bool waiting)>& each,
                  std::string& problem, std::string& remark);

  // Read, collected: empty with `problem` on failure (a remark also lands in `problem`).
  std::vector<HistoryRecord> List(const HistoryQuery& query, std::string& problem);

  std::vector<HistoryRecord> Unsent(std::size_t limit, std::string& problem) override;
  bool MarkSent(std::span<const std::int64_t> ids, std::string& problem) override;

  // The records not marked sent, counted for a window that shows them: never waits for another
  // thread's use of the store (an append waiting for the file). None then, or when the file
  // cannot be read: the caller keeps what it knew. A file not made yet holds none.
  std::optional<UnsentCount> CountUnsent();

 private:
  // kCreate and kExistingOnly write (and make or migrate the schema); kRead never writes.
  enum class OpenMode { kCreate, kExistingOnly, kRead };
  // Opens the file for `mode` (a connection opened for reading is opened again to write), and,
  // for a writer, brings its schema up to date, moving a damaged file aside once. Holds mutex_.
  // False with `problem` set when there is no usable database (or, for kExistingOnly and
  // kRead, none at all: then `problem` stays empty).
  bool Ready(OpenMode mode, std::string& problem, std::string& remark);
  bool OpenAndPrepare(OpenMode mode, std::string& problem, int& sqlite_code);
  // OpenAndPrepare, tried again while another program holds a new file's first opening.
  bool OpenWaiting(OpenMode mode, std::string& problem, int& sqlite_code);
  bool OpenReadOnly(std::string& problem, std::string& remark);
  // Applies the ladder's missing steps in one write transaction. False with `problem`.
  bool Migrate(std::string& problem, int& sqlite_code);
  // Which of the record's columns the file has (an older file lacks the later ones). False
  // when it has no records table: then it is no history.
  bool ReadColumns();
  std::string MoveAside();
  void Close();
  std::string Problem(std::uint32_t id, std::string_view detail = {}) const;
  std::string DatabaseError() const;
  // A file of a later schema than this program's: both versions named.
  std::string NewerSchemaProblem(int version) const;
  // The records of "SELECT <the record's columns>, <not sent> FROM records " + `tail`, with `bind` giving
  // its parameters, handed to `each` one by one. False with `problem`.
  // `each` also takes the record's sent mark (true: not sent yet).
  bool Select(OpenMode mode, std::string_view tail, const std::function<void(sqlite3_stmt*)>& bind,
              const std::function<void(HistoryRecord&&, bool waiting)>& each, std::string& problem,
              std::string& remark);

  std::string path_;
  const ResourceModule& texts_;
  UnixMsSource now_ms_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  OpenMode db_mode_ = OpenMode::kRead;
  bool empty_file_ = false;           // a database with no table at all: an empty history
  std::vector<bool> columns_;         // per field of RecordFields(): the file has its column
};

}  // namespace vlx
