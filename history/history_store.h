// The local update history: one SQLite database file that every program on the machine
// appends to, and the queue the factory sender reads from.
//
// Several processes (a batch in one terminal, the station window, a second terminal) append
// at once: the file is in write-ahead-log mode and every writer waits its turn (a busy
// timeout) instead of failing. A file that is not a database or is damaged is moved aside
// ("history.sqlite3.damaged-20261217T195801Z") and a new one started, with a remark in the
// result's `problem`. Nothing here throws: what goes wrong is a sentence for the operator
// from the string table, naming the file and what to do.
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

  // The records `query` selects, oldest first (newest last). Empty, with `problem`, when the
  // store cannot be read; a file that does not exist yet is an empty history, and is not made.
  std::vector<HistoryRecord> List(const HistoryQuery& query, std::string& problem);

  std::vector<HistoryRecord> Unsent(std::size_t limit, std::string& problem) override;
  bool MarkSent(std::span<const std::int64_t> ids, std::string& problem) override;

  // The records not marked sent, counted for a window that shows them: never waits for another
  // thread's use of the store (an append waiting for the file). None then, or when the file
  // cannot be read: the caller keeps what it knew. A file not made yet holds none.
  std::optional<UnsentCount> CountUnsent();

 private:
  enum class OpenMode { kCreate, kExistingOnly };
  // Opens the file and brings its schema up to date, moving a damaged file aside once.
  // Holds mutex_. False with `problem` set when there is no usable database (or, for
  // kExistingOnly, none at all: then `problem` stays empty).
  bool Ready(OpenMode mode, std::string& problem, std::string& remark);
  bool OpenAndPrepare(OpenMode mode, std::string& problem, int& sqlite_code);
  // OpenAndPrepare, tried again while another program holds a new file's first opening.
  bool OpenWaiting(OpenMode mode, std::string& problem, int& sqlite_code);
  std::string MoveAside();
  void Close();
  std::string Problem(std::uint32_t id, std::string_view detail = {}) const;
  std::string DatabaseError() const;
  // The records of "SELECT ... FROM records " + `tail`, with `bind` giving its parameters.
  std::vector<HistoryRecord> Select(OpenMode mode, std::string_view tail,
                                    const std::function<void(sqlite3_stmt*)>& bind, std::string& problem);

  std::string path_;
  const ResourceModule& texts_;
  UnixMsSource now_ms_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace vlx
