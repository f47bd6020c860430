// The factory database: a PostgreSQL server that every station of a line sends its history
// records to, so that the factory can ask one place which firmware a unit got, when and where.
//
// One table, vlx880gw_history (factory_schema.h: its versions and their steps): every field of a
// HistoryRecord, the record's `uid` unique, and the server's time of receipt. A record sent
// twice (sent, then the local mark of it lost) is kept once. Values travel only as query
// parameters, never inside the SQL.
//
// Database administrators give each role only what it needs: a station's role may SELECT and
// INSERT, a reader's may SELECT. So the connection never asks for more: it looks the table and
// its columns up in the catalog, and makes the table or brings it to this program's version
// only when it sends and the role may (CREATE in the schema, or owning the table). A table of
// another shape, or of a newer version, is named as such and left as it is.
//
// Every wait is bounded: one time limit for the whole connection, however many servers the URL
// names; on the connection, limits for every statement and for every wait on a lock (another
// session's open transaction, a VACUUM FULL); and a network that stops carrying replies is
// noticed by TCP's own timers.
//
// Not thread-safe: one connection, used by one thread at a time. Failures are sentences of the
// string table for the operator (which server, what happened, what to do), with the server's
// own reason inside them on one line; nothing is thrown or printed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_record.h"
#include "resources/resource_module.h"

struct pg_conn;
struct pg_result;

namespace vlx {

// What a connection is for: what the role is checked for, whether the table may be made or
// brought up, and how a problem ends (a sender's records wait; a listing just fails).
enum class FactoryUse {
  kSend,  // appends records: makes or brings up the table where the role may
  kList,  // reads: changes nothing on the server
};

// How long each wait may take. libpq counts a connection's wait in whole seconds, at least 2
// per server: a URL that names more servers than the limit has room for leaves the last ones
// untried once the limit is spent.
struct FactoryLimits {
  std::int32_t connect_seconds = 6;  // the whole connection, every server of the URL together
  std::int32_t statement_ms = 30000; // any one statement (the server cancels it)
  std::int32_t lock_ms = 5000;       // any one wait for a lock on the table
};

// How long sent data may stay unacknowledged on a cut network before the connection counts as
// lost, and how soon an idle connection's peer is asked whether it is still there.
inline constexpr int kFactoryNetworkTimeoutMs = 10000;
inline constexpr int kFactoryKeepaliveSeconds = 10;

// The same choice as the local listing's: one unit's records, records from a time on.
struct FactoryHistoryFilter {
  std::optional<std::uint32_t> serial_number;
  // A UTC date or time in the records' own form ("2026-12-17", "2026-12-17T08:00"): records
  // whose time_utc is not before it. Empty: from the first.
  std::string since;
};

class FactoryDatabase {
 public:
  // Connects to `url` (checked by FactoryUrlProblem first) and checks the table for `use`.
  // Null, with `problem`, when the URL is refused, the server cannot be used, or the table
  // cannot serve `use`. `texts` words every problem of the connection; it must outlive it and
  // allow lookups from the thread that uses the connection.
  static std::unique_ptr<FactoryDatabase> Connect(std::string_view url, const ResourceModule& texts,
                                                  std::string& problem, FactoryUse use = FactoryUse::kSend,
                                                  const FactoryLimits& limits = {});
  ~FactoryDatabase();
  FactoryDatabase(const FactoryDatabase&) = delete;
  FactoryDatabase& operator=(const FactoryDatabase&) = delete;

  // Stores `records` in one transaction: all of them are on the server when it returns true;
  // on false (with `problem`) none of this call counts, and sending them again is safe. A
  // record without a uid is refused: the server could not tell it from another one.
  bool Send(std::span<const HistoryRecord> records, std::string& problem);

  // The records the filter chooses, oldest first, handed to `each` as they arrive (a few
  // hundred at a time, however many the table holds); `each` returns false to stop. A
  // record's `id` is the server's own number for it (the stations' local ids repeat across
  // stations). False with `problem` when the reading failed (the records handed so far stand).
  bool Read(const FactoryHistoryFilter& filter, const std::function<bool(const HistoryRecord&)>& each,
            std::string& problem);
  // The same, gathered.
  std::vector<HistoryRecord> Read(const FactoryHistoryFilter& filter, std::string& problem);

  // False once the connection has been lost; connect again to go on.
  bool connected() const;
  // The server, for messages ("db.example:5432/factory").
  const std::string& server() const { return server_; }
  // The module the connection's problems are worded from.
  const ResourceModule& texts() const { return texts_; }

 private:
  FactoryDatabase(pg_conn* connection, std::string server, const ResourceModule& texts, FactoryUse use,
                  const FactoryLimits& limits);
  // The server's failure of `result` as the sentence `id`, or a timeout's own sentence.
  std::string Failure(std::uint32_t id, const pg_result* result) const;
  // Makes or brings up the table where use_ and the role allow it (and `may_migrate`), then
  // checks its shape and the role's rights for use_; the problem, or empty.
  std::string CheckTable(bool may_migrate = true);
  std::string Migrate(int from_version);

  pg_conn* connection_;
  std::string server_;
  const ResourceModule& texts_;
  FactoryUse use_;
  FactoryLimits limits_;
};

// Connects for listing, reads and disconnects: --history with a factory database.
std::vector<HistoryRecord> ReadFactoryHistory(std::string_view url, const FactoryHistoryFilter& filter,
                                              const ResourceModule& texts, std::string& problem,
                                              const FactoryLimits& limits = {});

// A server's message as one line of a sentence: every run of spaces, tabs, line ends and other
// control characters becomes one space, and a final full stop goes (the sentence adds its own).
// `texts` words the empty message.
std::string FactoryReasonText(std::string_view message, const ResourceModule& texts);

}  // namespace vlx
